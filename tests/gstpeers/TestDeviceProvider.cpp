/*
 * Provides test cameras to GStreamer as a device provider whose devices build live videotestsrc
 * bins. createDevice turns a configuration into a device object, and each element made from that
 * device is a new bin whose extra elements and pad probes act out the configured faults. The
 * plugged-in devices stand in one global list under g_devicesLock, which the provider reads when
 * it is probed or started; adding and removing also notify a provider that is already started.
 * Held starts, stream reports and the count of untimed frames are shared by the whole process. The
 * provider must be registered before it can be found by name.
 */
#include "TestDeviceProvider.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>

// ---- the device ----

typedef struct
{
    GstDevice parent;
    gchar* pattern;
    // Holds the caps reference made in createDevice, which finalize releases.
    GstCaps* outputCaps;
    int errorCount;
    // Counts buffers from 1; createDevice raises smaller values to 1.
    int errorAtBuffer;
    gchar* errorText;
    gchar* errorDebug;
    gchar* playFailure;
    // With 0 every element fails to start; with 2 the first two fail and the third starts.
    int playFailureCount;
    int startDelayMs;
    gboolean startHeld;
    int deliveredFps;
    // The size rewrite needs both width and height above zero; otherwise the caps stay as
    // negotiated.
    int deliveredWidth;
    int deliveredHeight;
    int frozenWidth;
    int frozenHeight;
    // Number, from 1, of the first element creation that fails; 0 turns this fault off.
    int openFailureAt;
    // How many creations in a row fail; a negative value makes all from openFailureAt on fail.
    int openFailures;
    int untimedEvery;
    // Counts the calls that return no element as well, and is raised atomically.
    int elementsCreated;
} MavoTestDevice;

// The element of a device that is slow to start or refuses to: a bin whose
// change to PAUSED first waits (a time, and while starts are held), then
// posts an error with the given text and fails when there is one.
typedef struct
{
    GstBin parent;
    // Owned by the bin and freed in its finalize; null or empty text lets the bin start normally.
    gchar* failure;
    int delayMs;
    gboolean held;
} MavoFailingBin;

namespace {

// One gate serves all bins, so opening it releases every start that waits. The flag may only be
// touched under the lock.
struct StartGate
{
    std::mutex lock;
    std::condition_variable opened;
    bool held = false;
};

StartGate& startGate()
{
    static StartGate gate;
    return gate;
}

void waitWhileStartsHeld()
{
    StartGate& gate = startGate();
    std::unique_lock<std::mutex> guard(gate.lock);
    // Returns at once while the gate is open, so a bin marked as held waits only if
    // holdStarts(true) came before. The condition is checked again after each wake-up.
    gate.opened.wait(guard, [&gate] { return !gate.held; });
}

} // namespace

typedef struct
{
    GstBinClass parent_class;
} MavoFailingBinClass;

// Also generates the get_type function and the parent class pointer that the overrides below use
// to chain up.
G_DEFINE_TYPE(MavoFailingBin, mavo_failing_bin, GST_TYPE_BIN)

static GstStateChangeReturn mavo_failing_bin_change_state(GstElement* element, GstStateChange transition)
{
    auto* self = reinterpret_cast<MavoFailingBin*>(element);
    // The sleep blocks the thread that changes the state, so the whole pipeline start takes that
    // much longer. 250 ms become 250000 microseconds.
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED && self->delayMs > 0)
        g_usleep(gulong(self->delayMs) * 1000);
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED && self->held)
        waitWhileStartsHeld();
    // Checked after both waits, so a bin can be slow first and then fail.
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED && self->failure && *self->failure) {
        GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ_WRITE, self->failure);
        // The message keeps its own copy of the error, so the original is freed right after. It is
        // posted before the failure is returned, so the text is on its way when the caller learns
        // of the failure.
        gst_element_post_message(element, gst_message_new_error(GST_OBJECT(element), error, nullptr));
        g_error_free(error);
        // Leaves without calling the parent's handler, so the children are never taken to PAUSED.
        return GST_STATE_CHANGE_FAILURE;
    }
    return GST_ELEMENT_CLASS(mavo_failing_bin_parent_class)->change_state(element, transition);
}

static void mavo_failing_bin_finalize(GObject* object)
{
    g_free(reinterpret_cast<MavoFailingBin*>(object)->failure);
    G_OBJECT_CLASS(mavo_failing_bin_parent_class)->finalize(object);
}

static void mavo_failing_bin_class_init(MavoFailingBinClass* klass)
{
    GST_ELEMENT_CLASS(klass)->change_state = mavo_failing_bin_change_state;
    G_OBJECT_CLASS(klass)->finalize = mavo_failing_bin_finalize;
}

static void mavo_failing_bin_init(MavoFailingBin* self)
{
    self->failure = nullptr;
    self->delayMs = 0;
    self->held = FALSE;
}

namespace {

// State of one error probe, deleted together with it. The element is a plain pointer: it contains
// the pad that carries the probe, and a reference held here would form a cycle.
struct ErrorPlan
{
    GstElement* element;
    int count;
    int atBuffer;
    int buffersSeen;
    QByteArray text;
    QByteArray debug;
};

// The buffer that triggers the errors is set by atBuffer and need not be the tenth. All errors are
// posted in one burst, after which the probe removes itself and the stream goes on.
GstPadProbeReturn postErrorsOnTenthBuffer(GstPad*, GstPadProbeInfo*, gpointer data)
{
    auto* plan = static_cast<ErrorPlan*>(data);
    // Late enough that the pipeline is already playing.
    if (++plan->buffersSeen < plan->atBuffer)
        return GST_PAD_PROBE_OK;
    for (int i = 0; i < plan->count; ++i) {
        GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, plan->text.constData());
        gst_element_post_message(plan->element,
                                 gst_message_new_error(GST_OBJECT(plan->element), error,
                                                       plan->debug.isEmpty() ? nullptr : plan->debug.constData()));
        g_error_free(error);
    }
    return GST_PAD_PROBE_REMOVE;
}

struct SizeRewrite
{
    int width;
    int height;
};

// Replaces the caps that the element's first downstream neighbour holds by
// the same caps with another size, once the first frame passes, so that what
// the pipeline reads as negotiated differs from what was agreed.
GstPadProbeReturn rewriteCapsSize(GstPad* pad, GstPadProbeInfo*, gpointer data)
{
    auto* size = static_cast<SizeRewrite*>(data);
    // Without caps the probe stays in place and tries again at the next buffer.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        return GST_PAD_PROBE_OK;
    // Caps held by a pad are shared, so the size is changed on a copy.
    GstCaps* changed = gst_caps_copy(caps);
    gst_caps_unref(caps);
    gst_caps_set_simple(changed, "width", G_TYPE_INT, size->width, "height", G_TYPE_INT, size->height, nullptr);
    GstEvent* event = gst_event_new_caps(changed);
    // A pad's current caps are those of its stored caps event, so replacing the event changes what
    // later reads of this pad return. The pad takes its own reference, hence the releases that
    // follow.
    gst_pad_store_sticky_event(pad, event);
    gst_event_unref(event);
    gst_caps_unref(changed);
    return GST_PAD_PROBE_REMOVE;
}

// State of one freeze probe; framesSeen counts only frames in the frozen size.
struct FreezePlan
{
    int width;
    int height;
    int framesSeen;
};

// Lets the first frame of a stream in the frozen size through and drops
// every later one.
GstPadProbeReturn freezeAfterFirstFrame(GstPad* pad, GstPadProbeInfo*, gpointer data)
{
    auto* plan = static_cast<FreezePlan*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        return GST_PAD_PROBE_OK;
    // A missing field leaves 0, which cannot match, because the probe is added only for sizes
    // above zero.
    int width = 0;
    int height = 0;
    if (gst_caps_get_size(caps) > 0) {
        const GstStructure* s = gst_caps_get_structure(caps, 0);
        gst_structure_get_int(s, "width", &width);
        gst_structure_get_int(s, "height", &height);
    }
    gst_caps_unref(caps);
    // Frames of another size pass uncounted, so the same camera keeps running in its other modes.
    if (width != plan->width || height != plan->height)
        return GST_PAD_PROBE_OK;
    // The first matching frame raises the count to 1 and passes; the second makes it 2 and is
    // dropped, as are those after it.
    return ++plan->framesSeen > 1 ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

// The interval must be above zero, as it is used as a divisor; the probe is added only when it is.
struct UntimedPlan
{
    int every;
    int framesSeen;
};

// Total over all devices since the process began; nothing sets it back, so a caller has to compare
// two readings.
std::atomic_int g_untimedFramesSent{0};

// Takes the timestamps off every plan->every-th frame.
GstPadProbeReturn dropTimestamps(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* plan = static_cast<UntimedPlan*>(data);
    // With an interval of 3, frames 3, 6 and 9 lose their timestamps.
    if (++plan->framesSeen % plan->every != 0)
        return GST_PAD_PROBE_OK;
    // This may return a copy and gives up the old reference, so the probe info must be pointed at
    // the result below, or the pad would go on with a stale buffer.
    GstBuffer* buffer = gst_buffer_make_writable(gst_pad_probe_info_get_buffer(info));
    GST_BUFFER_PTS(buffer) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    ++g_untimedFramesSent;
    return GST_PAD_PROBE_OK;
}

// Read when an element is created, so a change does not reach elements that already exist.
std::atomic<bool> g_reportStreams{false};

// Waits for a buffer because the caps are settled by then, prints one line and removes itself. The
// data is the device's display name, which is freed with the probe.
GstPadProbeReturn reportFirstFrame(GstPad* pad, GstPadProbeInfo*, gpointer data)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    gchar* text = caps ? gst_caps_to_string(caps) : g_strdup("");
    std::fprintf(stderr, "mavo-test-device-stream name=%s caps=%s\n", static_cast<const char*>(data), text);
    std::fflush(stderr);
    g_free(text);
    if (caps)
        gst_caps_unref(caps);
    return GST_PAD_PROBE_REMOVE;
}

// Runs when the bin's output is linked, as the neighbour is not known earlier. A neighbour without
// a static "src" pad is left alone.
void onGhostLinked(GstPad*, GstPad* peer, gpointer data)
{
    auto* size = static_cast<SizeRewrite*>(data);
    GstElement* neighbour = gst_pad_get_parent_element(peer);
    if (!neighbour)
        return;
    if (GstPad* src = gst_element_get_static_pad(neighbour, "src")) {
        // The probe gets its own copy of the size, because the signal handler's copy is freed at
        // another time.
        gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, rewriteCapsSize, new SizeRewrite(*size),
                          [](gpointer d) { delete static_cast<SizeRewrite*>(d); });
        gst_object_unref(src);
    }
    gst_object_unref(neighbour);
}

} // namespace

typedef struct
{
    GstDeviceClass parent_class;
} MavoTestDeviceClass;

G_DEFINE_TYPE(MavoTestDevice, mavo_test_device, GST_TYPE_DEVICE)

static GstElement* mavo_test_device_create_element(GstDevice* device, const gchar* name)
{
    auto* self = reinterpret_cast<MavoTestDevice*>(device);
    // The atomic add returns the old value, so one more gives this creation's number, starting at
    // 1.
    const int creation = g_atomic_int_add(&self->elementsCreated, 1) + 1;
    // With openFailureAt 2 and openFailures 3, creations 2, 3 and 4 return null and the fifth
    // works again.
    if (self->openFailureAt > 0 && creation >= self->openFailureAt
        && (self->openFailures < 0 || creation < self->openFailureAt + self->openFailures))
        return nullptr;
    GstCaps* caps = self->outputCaps;
    const GstStructure* s = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    // Only the first caps structure decides, so modes of mixed kinds are all treated like the
    // first.
    const bool jpeg = s && gst_structure_has_name(s, "image/jpeg");

    GstElement* bin = nullptr;
    const bool failing = self->playFailure && *self->playFailure
        && (self->playFailureCount <= 0 || creation <= self->playFailureCount);
    // The special bin is used only when a start has to wait or fail; otherwise a plain bin does.
    if (failing || self->startDelayMs > 0 || self->startHeld) {
        bin = GST_ELEMENT(g_object_new(mavo_failing_bin_get_type(), "name", name, nullptr));
        reinterpret_cast<MavoFailingBin*>(bin)->failure = failing ? g_strdup(self->playFailure) : nullptr;
        reinterpret_cast<MavoFailingBin*>(bin)->delayMs = self->startDelayMs;
        reinterpret_cast<MavoFailingBin*>(bin)->held = self->startHeld;
    } else {
        bin = gst_bin_new(name);
    }
    GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    if (!bin || !source || !filter)
        return nullptr;
    g_object_set(source, "is-live", TRUE, nullptr);
    gst_util_set_object_arg(G_OBJECT(source), "pattern", self->pattern);

    // The source makes raw video even for a JPEG camera, so each structure of a copy is renamed.
    // The format goes for JPEG, leaving the source and the encoder to agree on one.
    GstCaps* raw = gst_caps_copy(caps);
    for (guint i = 0; i < gst_caps_get_size(raw); ++i) {
        GstStructure* rs = gst_caps_get_structure(raw, i);
        gst_structure_set_name(rs, "video/x-raw");
        if (jpeg)
            gst_structure_remove_field(rs, "format");
    }
    g_object_set(filter, "caps", raw, nullptr);
    gst_caps_unref(raw);
    gst_bin_add_many(GST_BIN(bin), source, filter, nullptr);
    gst_element_link(source, filter);
    // Marks the end of the chain so far. Each optional element is linked behind it and takes its
    // place, so the order is filter, throttle, caps setter, encoder.
    GstElement* last = filter;
    if (self->deliveredFps > 0) {
        // Holding each frame back slows the live source down to this rate.
        GstElement* throttle = gst_element_factory_make("identity", nullptr);
        // The time is in microseconds: 10 frames per second give 100000 for each frame.
        g_object_set(throttle, "sleep-time", guint(1000000 / self->deliveredFps), nullptr);
        gst_bin_add(GST_BIN(bin), throttle);
        gst_element_link(last, throttle);
        last = throttle;
    }
    if (self->untimedEvery > 0 && !jpeg) {
        GstElement* rateless = gst_element_factory_make("capssetter", nullptr);
        // A rate of 0/1 means a variable frame rate in GStreamer, which suits frames without
        // timestamps. The caps setter merges this field into the caps and keeps the others.
        g_autoptr(GstCaps) noRate = gst_caps_from_string("video/x-raw,framerate=0/1");
        g_object_set(rateless, "caps", noRate, nullptr);
        gst_bin_add(GST_BIN(bin), rateless);
        gst_element_link(last, rateless);
        last = rateless;
        g_autoptr(GstPad) out = gst_element_get_static_pad(rateless, "src");
        gst_pad_add_probe(out, GST_PAD_PROBE_TYPE_BUFFER, dropTimestamps, new UntimedPlan{self->untimedEvery, 0},
                          [](gpointer d) { delete static_cast<UntimedPlan*>(d); });
    }
    if (jpeg) {
        GstElement* encoder = gst_element_factory_make("jpegenc", nullptr);
        gst_bin_add(GST_BIN(bin), encoder);
        gst_element_link(last, encoder);
        last = encoder;
    }
    GstPad* pad = gst_element_get_static_pad(last, "src");
    // Makes the pad of the last element the bin's own output, so the options above stay invisible
    // to whoever links the bin.
    GstPad* ghost = gst_ghost_pad_new("src", pad);
    gst_element_add_pad(bin, ghost);
    if (self->deliveredWidth > 0 && self->deliveredHeight > 0) {
        auto* size = new SizeRewrite{self->deliveredWidth, self->deliveredHeight};
        // The handler owns the size, which is deleted when the handler is disconnected or the pad
        // goes away.
        g_signal_connect_data(ghost, "linked", G_CALLBACK(onGhostLinked), size,
                              [](gpointer d, GClosure*) { delete static_cast<SizeRewrite*>(d); }, GConnectFlags(0));
    }
    if (g_reportStreams.load()) {
        gchar* deviceName = gst_device_get_display_name(device);
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, reportFirstFrame, deviceName, g_free);
    }
    if (self->frozenWidth > 0 && self->frozenHeight > 0) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, freezeAfterFirstFrame,
                          new FreezePlan{self->frozenWidth, self->frozenHeight, 0},
                          [](gpointer d) { delete static_cast<FreezePlan*>(d); });
    }
    // Errors are posted in the name of the bin, so the message source is the camera element and
    // not one of its inner elements.
    if (self->errorCount > 0) {
        auto* plan = new ErrorPlan{bin, self->errorCount, self->errorAtBuffer, 0, QByteArray(self->errorText),
                                   QByteArray(self->errorDebug ? self->errorDebug : "")};
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, postErrorsOnTenthBuffer, plan,
                          [](gpointer data) { delete static_cast<ErrorPlan*>(data); });
    }
    gst_object_unref(pad);
    // The bin still has its floating reference, for the caller to take over.
    return bin;
}

static void mavo_test_device_finalize(GObject* object)
{
    auto* self = reinterpret_cast<MavoTestDevice*>(object);
    g_free(self->pattern);
    g_free(self->errorText);
    g_free(self->errorDebug);
    g_free(self->playFailure);
    if (self->outputCaps)
        gst_caps_unref(self->outputCaps);
    G_OBJECT_CLASS(mavo_test_device_parent_class)->finalize(object);
}

static void mavo_test_device_class_init(MavoTestDeviceClass* klass)
{
    GST_DEVICE_CLASS(klass)->create_element = mavo_test_device_create_element;
    G_OBJECT_CLASS(klass)->finalize = mavo_test_device_finalize;
}

// Nothing to set: GObject zero-fills the instance, and createDevice then fills in the fields.
static void mavo_test_device_init(MavoTestDevice*) {}

// ---- the provider ----

typedef struct
{
    GstDeviceProvider parent;
} MavoTestDeviceProvider;

typedef struct
{
    GstDeviceProviderClass parent_class;
} MavoTestDeviceProviderClass;

G_DEFINE_TYPE(MavoTestDeviceProvider, mavo_test_device_provider, GST_TYPE_DEVICE_PROVIDER)

namespace {

// Guards the device list and the two flags below it.
QMutex g_devicesLock;
GList* g_devices = nullptr; // full references, plugged-in devices
bool g_startFails = false;
bool g_listingEmpty = false;

// Returns a new reference to the factory's single provider object, which the caller must release,
// or null before registration.
GstDeviceProvider* providerInstance()
{
    return gst_device_provider_factory_get_by_name("mavotestdeviceprovider");
}

} // namespace

static GList* mavo_test_device_provider_probe(GstDeviceProvider*)
{
    QMutexLocker locker(&g_devicesLock);
    GList* result = nullptr;
    // Hides the devices from a listing only; a start still announces them.
    if (g_listingEmpty)
        return nullptr;
    // Each device gets an extra reference, as the caller releases the list it is given together
    // with its devices.
    for (GList* it = g_devices; it; it = it->next)
        result = g_list_append(result, gst_object_ref(it->data));
    return result;
}

static gboolean mavo_test_device_provider_start(GstDeviceProvider* provider)
{
    QMutexLocker locker(&g_devicesLock);
    if (g_startFails)
        return FALSE;
    // Announces the devices plugged in so far; later ones are announced by addDevice.
    for (GList* it = g_devices; it; it = it->next)
        gst_device_provider_device_add(provider, GST_DEVICE(it->data));
    return TRUE;
}

// The global list is kept, so another start announces the same devices again.
static void mavo_test_device_provider_stop(GstDeviceProvider*) {}

static void mavo_test_device_provider_class_init(MavoTestDeviceProviderClass* klass)
{
    GstDeviceProviderClass* dpc = GST_DEVICE_PROVIDER_CLASS(klass);
    dpc->probe = mavo_test_device_provider_probe;
    dpc->start = mavo_test_device_provider_start;
    dpc->stop = mavo_test_device_provider_stop;
    gst_device_provider_class_set_static_metadata(dpc, "MAVO test video sources", "Source/Video",
                                                  "Live test cameras for the test programs", "MAVO");
}

static void mavo_test_device_provider_init(MavoTestDeviceProvider*) {}

bool TestDeviceProvider::registerProvider()
{
    // The static makes registration happen once; later calls return the first result. A null
    // plug-in registers the provider directly in the running program.
    static const bool registered = gst_device_provider_register(nullptr, "mavotestdeviceprovider", GST_RANK_PRIMARY,
                                                                mavo_test_device_provider_get_type());
    return registered;
}

// Ties the provider to the given plug-in and registers on each call, unlike registerProvider.
bool TestDeviceProvider::registerProviderIn(GstPlugin* plugin)
{
    return gst_device_provider_register(plugin, "mavotestdeviceprovider", GST_RANK_PRIMARY,
                                        mavo_test_device_provider_get_type());
}

// Entries are separated by ";" and their fields by "|", in the order name, path, caps, "jpeg",
// start failure, pattern. Fields left off at the end read as empty, so "Cam" alone is a full entry
// that keeps the configuration's defaults. An entry without a name is skipped.
QList<TestDeviceProvider::DeviceConfig> TestDeviceProvider::configsFromText(const QString& text)
{
    QList<DeviceConfig> configs;
    for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList fields = entry.split(QLatin1Char('|'));
        DeviceConfig config;
        config.name = fields.value(0).trimmed();
        if (config.name.isEmpty())
            continue;
        config.path = fields.value(1).trimmed();
        // Several modes are joined by "+", as ";" ends the entry.
        if (!fields.value(2).trimmed().isEmpty())
            config.caps = fields.value(2).trimmed().replace(QLatin1Char('+'), QLatin1Char(';'));
        // Turns "video/x-raw,format=NV12,width=640" into "image/jpeg,width=640". This also applies
        // to the default caps when the entry names none.
        if (fields.value(3).trimmed() == QLatin1String("jpeg")) {
            // The captured start or ";" is put back, so the separators between several modes
            // survive.
            config.caps.replace(QRegularExpression(QStringLiteral("(^|;)\\s*video/x-raw")), QStringLiteral("\\1image/jpeg"));
            config.caps.remove(QRegularExpression(QStringLiteral(",\\s*format=[^,;]*")));
        }
        config.playFailure = fields.value(4).trimmed();
        if (!fields.value(5).trimmed().isEmpty())
            config.pattern = fields.value(5).trimmed();
        configs.append(config);
    }
    return configs;
}

// Returns the number of devices really added; one whose caps do not parse is left out of the
// count.
int TestDeviceProvider::addDevicesFromText(const QString& text)
{
    int added = 0;
    for (const DeviceConfig& config : configsFromText(text)) {
        if (addDevice(config))
            ++added;
    }
    return added;
}

// An unset variable reads as empty text, which adds nothing and returns 0.
int TestDeviceProvider::addDevicesFromEnvironment()
{
    return addDevicesFromText(qEnvironmentVariable("MAVO_TEST_CAMERAS"));
}

// Takes effect at the next start; a provider already started keeps running.
void TestDeviceProvider::setStartFails(bool fails)
{
    QMutexLocker locker(&g_devicesLock);
    g_startFails = fails;
}

void TestDeviceProvider::setListingEmpty(bool empty)
{
    QMutexLocker locker(&g_devicesLock);
    g_listingEmpty = empty;
}

// Returns a device with one full reference for the caller, not yet in the list, or null when the
// caps text does not parse.
GstDevice* TestDeviceProvider::createDevice(const DeviceConfig& pspec)
{
    GstCaps* caps = gst_caps_from_string(pspec.caps.toUtf8().constData());
    if (!caps)
        return nullptr;
    GstStructure* props = gst_structure_new("mavo-test-device", "device.api", G_TYPE_STRING,
                                            pspec.api.toUtf8().constData(), nullptr);
    if (!pspec.path.isEmpty())
        gst_structure_set(props, "device.path", G_TYPE_STRING, pspec.path.toUtf8().constData(), nullptr);
    auto* device = static_cast<MavoTestDevice*>(g_object_new(mavo_test_device_get_type(), "display-name",
                                                             pspec.name.toUtf8().constData(), "caps", caps,
                                                             "device-class", "Video/Source", "properties", props,
                                                             nullptr));
    // The device keeps its own copy of the properties, so this one can go.
    gst_structure_free(props);
    device->pattern = g_strdup(pspec.pattern.toUtf8().constData());
    device->playFailure = pspec.playFailure.isEmpty() ? nullptr : g_strdup(pspec.playFailure.toUtf8().constData());
    device->playFailureCount = qMax(0, pspec.playFailureCount);
    device->startDelayMs = qMax(0, pspec.startDelayMs);
    device->startHeld = pspec.startHeld;
    device->deliveredFps = qMax(0, pspec.deliveredFps);
    // "640x480" gives 640 and 480. Text without exactly one "x" gives 0 for both, which switches
    // the option off.
    const QStringList delivered = pspec.deliveredSize.split(QLatin1Char('x'));
    device->deliveredWidth = delivered.size() == 2 ? delivered.at(0).toInt() : 0;
    device->deliveredHeight = delivered.size() == 2 ? delivered.at(1).toInt() : 0;
    const QStringList frozen = pspec.frozenSize.split(QLatin1Char('x'));
    device->frozenWidth = frozen.size() == 2 ? frozen.at(0).toInt() : 0;
    device->frozenHeight = frozen.size() == 2 ? frozen.at(1).toInt() : 0;
    device->openFailureAt = qMax(0, pspec.openFailureAt);
    // Not limited to zero and above like its neighbours, because a negative count has a meaning of
    // its own.
    device->openFailures = pspec.openFailures;
    device->untimedEvery = qMax(0, pspec.untimedEvery);
    device->elementsCreated = 0;
    // Hands the local caps reference to the device, which is why it is not released here.
    device->outputCaps = caps;
    device->errorCount = pspec.errorsToPost;
    device->errorAtBuffer = qMax(1, pspec.errorAtBuffer);
    device->errorText = g_strdup(pspec.errorText.toUtf8().constData());
    device->errorDebug = pspec.errorDebug.isEmpty() ? nullptr : g_strdup(pspec.errorDebug.toUtf8().constData());
    // Turns the floating reference of the new object into a full one.
    gst_object_ref_sink(device);
    return GST_DEVICE(device);
}

// The returned pointer is borrowed from the list's reference, so it holds only until the device is
// removed, unless the caller takes a reference.
GstDevice* TestDeviceProvider::addDevice(const DeviceConfig& pspec)
{
    GstDevice* device = createDevice(pspec);
    if (!device)
        return nullptr;
    {
        QMutexLocker locker(&g_devicesLock);
        g_devices = g_list_append(g_devices, gst_object_ref(device));
    }
    // Done after the lock is released, since the mutex is not recursive and code run by the
    // announcement may ask for the list. A provider not yet started is skipped, as its start reads
    // the list.
    if (GstDeviceProvider* provider = providerInstance()) {
        if (gst_device_provider_is_started(provider))
            gst_device_provider_device_add(provider, device);
        gst_object_unref(provider);
    }
    gst_object_unref(device);
    return device;
}

// A device that is not in the list, for instance one removed before, changes nothing.
void TestDeviceProvider::removeDevice(GstDevice* device)
{
    bool found = false;
    {
        QMutexLocker locker(&g_devicesLock);
        if (g_list_find(g_devices, device)) {
            // Unlinking does not release the list's reference; it keeps the device alive for the
            // notice below and is dropped at the end.
            g_devices = g_list_remove(g_devices, device);
            found = true;
        }
    }
    if (!found)
        return;
    if (GstDeviceProvider* provider = providerInstance()) {
        if (gst_device_provider_is_started(provider))
            gst_device_provider_device_remove(provider, device);
        gst_object_unref(provider);
    }
    gst_object_unref(device);
}

// Takes the first device again and again and gives up the lock in between, because removeDevice
// locks the same mutex.
void TestDeviceProvider::removeAllDevices()
{
    for (;;) {
        GstDevice* device = nullptr;
        {
            QMutexLocker locker(&g_devicesLock);
            if (!g_devices)
                return;
            device = GST_DEVICE(g_devices->data);
        }
        removeDevice(device);
    }
}

// Counts the plugged-in devices even while the listing is set to be empty.
int TestDeviceProvider::deviceCount()
{
    QMutexLocker locker(&g_devicesLock);
    return int(g_list_length(g_devices));
}

void TestDeviceProvider::hideOtherProviders()
{
    // The lowest rank as the limit brings in every provider factory. Device monitors pass over
    // those ranked none, so afterwards only the test provider is asked; nothing here restores the
    // old ranks.
    GList* providers = gst_device_provider_factory_list_get_device_providers(GST_RANK_NONE);
    for (GList* it = providers; it; it = it->next) {
        auto* feature = GST_PLUGIN_FEATURE(it->data);
        if (qstrcmp(gst_plugin_feature_get_name(feature), "mavotestdeviceprovider") != 0)
            gst_plugin_feature_set_rank(feature, GST_RANK_NONE);
    }
    gst_plugin_feature_list_free(providers);
}

void TestDeviceProvider::setReportStreams(bool report)
{
    g_reportStreams.store(report);
}

void TestDeviceProvider::holdStarts(bool hold)
{
    StartGate& gate = startGate();
    {
        std::lock_guard<std::mutex> guard(gate.lock);
        // Changed under the lock, so a start that has just checked the flag cannot go to sleep and
        // miss the wake-up.
        gate.held = hold;
    }
    // Several starts may be waiting, so all are woken; after a call with true they see the flag
    // still set and go on waiting.
    gate.opened.notify_all();
}

int TestDeviceProvider::untimedFramesSent()
{
    return g_untimedFramesSent.load();
}
