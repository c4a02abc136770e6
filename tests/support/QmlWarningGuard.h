#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

// Makes every warning of a Qt Quick Test run a failure.
//
// While the test log runs, QtTest's own message handler is active; the guard
// keeps a handler of its own on top of it and, for each warning, asks QtTest
// to fail on exactly that message right before passing it on. So a warning the
// test expects (ignoreWarning) is still swallowed, and any other fails the
// test function that printed it. Warnings outside the log (while documents
// load before the first test case, or at shutdown) and warnings of other
// threads are collected and turn the exit code into a failure. QtTest's
// handler runs on the GUI thread only: the guard prints the messages of other
// threads itself.
//
// The guard takes its place on top again whenever a test function starts
// (it follows the test results of every test case of a shown test window),
// so test cases should start with "when: windowShown".
class QmlWarningGuard : public QObject
{
    Q_OBJECT

public:
    // Installs the guard; call once, after the application exists and before
    // any QML engine.
    static void install();
    // The exit code after the run: a failure when warnings came outside the log.
    static int finish(int testExitCode);
    static QStringList warningsOutsideLog();
    // A warning that a test provokes on purpose on another thread (where
    // ignoreWarning cannot reach): messages matching the regular expression
    // no longer fail the run, for the rest of it.
    static void expectOffThreadWarning(const QString& pattern);
    // A warning of the program's own log that a run may or may not see, on
    // any thread (a live peer's timing): it is logged but fails nothing.
    static void tolerateWarning(const QString& pattern);
    // Sees every message of every level the guard's handlers get (QtTest's
    // own handler passes nothing on), on whatever thread sent it.
    using MessageTap = void (*)(QtMsgType, const QMessageLogContext&, const QString&);
    static void setMessageTap(MessageTap tap);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void testFunctionChanged();

private:
    QmlWarningGuard() = default;
    void followTestResults(QObject* root);

    QSet<QObject*> m_followed;
};
