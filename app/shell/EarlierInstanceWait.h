#pragma once

#include <QString>

namespace mavo::app {

class SingleInstanceGuard;

// How a start that waited for an ending instance goes on.
enum class EarlierInstanceWaitResult {
    Primary,  // the earlier instance ended: this one holds the lock and starts
    Raised,   // another primary answers now and was asked to raise its windows
    Cancelled // the user gave up the start, or the process was asked to end
};

// A start that finds the lock held by an instance that answers no raise
// request (its windows closed, its recordings still being saved) waits for
// that instance instead of exiting unseen: a window, in the stored
// interface language and its embedded face, says the recordings are still
// being saved, and once the lock is free this process becomes the primary
// and the window goes. Everything the window needed (its engine, catalogue
// and face) is gone again when this returns.
EarlierInstanceWaitResult waitForEarlierInstance(SingleInstanceGuard& guard, const QString& language);

} // namespace mavo::app
