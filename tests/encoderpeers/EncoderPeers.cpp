/*
 * Implements a GStreamer element that takes raw video, drops each buffer and pushes none out. A
 * shared base type holds all the behaviour; subtype() derives a starving and a failing variant
 * that differ in one class flag, and registerAs() ties a type to a factory name. At run time
 * sinkEvent() turns raw caps into H.264 caps and forwards other events, while chain() counts
 * buffers and, in the failing variant, reports the error. Property calls and the streaming thread
 * share the instance fields under the object lock. GStreamer has to be initialised before a
 * subtype is made.
 */
#include "EncoderPeers.h"

#include <gst/gst.h>

#include <initializer_list>

namespace {

// Settings and run state of one element. Once it is in use, the fields after the pads are accessed
// under the object lock, because property calls and chain() may run on different threads.
struct MavoTestH264Enc
{
    // GObject needs the parent struct first, since a pointer to the instance also serves as a
    // GstElement pointer.
    GstElement parent;
    GstPad* sinkpad;
    GstPad* srcpad;
    guint bitrate;
    guint maxBitrate;
    gint gopSize;
    gboolean zeroLatency;
    guint targetUsage;
    gboolean trellis;
    gboolean flowError;
    // Set by the first buffer of a failing run so that later ones post no second error; cleared on
    // READY to PAUSED.
    gboolean failed;
    guint64 received;
};

struct MavoTestH264EncClass
{
    GstElementClass parentClass;
    // Kept in the class, so it is fixed per subtype and chain() finds it through the instance's
    // class.
    gboolean fails;
};

// Ids start at 1 because GObject reserves property id 0.
enum {
    PROP_0,
    PROP_BITRATE,
    PROP_MAX_BITRATE,
    PROP_GOP_SIZE,
    PROP_ZEROLATENCY,
    PROP_TARGET_USAGE,
    PROP_TRELLIS,
    PROP_FLOW_ERROR,
    PROP_RECEIVED,
};

GstStaticPadTemplate sinkTemplate = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format=(string){ NV12, I420 }"));
// Two stream formats are allowed here, but h264CapsFor() settles on byte-stream in the caps it
// announces.
GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("video/x-h264, stream-format=(string){ avc, byte-stream }, alignment=(string)au"));

#define TEST_H264_ENC(obj) (reinterpret_cast<MavoTestH264Enc*>(obj))
#define TEST_H264_ENC_GET_CLASS(obj) (reinterpret_cast<MavoTestH264EncClass*>(G_OBJECT_GET_CLASS(obj)))

// Generates test_h264_enc_get_type() and test_h264_enc_parent_class, and binds the class_init and
// init functions below by their prefix, so these must keep their names.
G_DEFINE_TYPE(MavoTestH264Enc, test_h264_enc, GST_TYPE_ELEMENT)

GstFlowReturn chain(GstPad*, GstObject* parent, GstBuffer* buffer)
{
    MavoTestH264Enc* self = TEST_H264_ENC(parent);
    // A chain function owns its buffer; releasing it first covers every return below.
    gst_buffer_unref(buffer);
    GST_OBJECT_LOCK(self);
    ++self->received;
    const bool fails = TEST_H264_ENC_GET_CLASS(self)->fails;
    // Decided before the flag is set, both under the lock: for three buffers in a failing run this
    // is true, false, false, which gives a single error message.
    const bool firstFailure = fails && !self->failed;
    if (fails)
        self->failed = TRUE;
    const bool flowError = self->flowError;
    GST_OBJECT_UNLOCK(self);
    if (!fails)
        return GST_FLOW_OK;
    // Posted after unlocking, since posting takes the same non-recursive object lock. It also
    // precedes the return, so this message is on the bus before the error a source posts when
    // GST_FLOW_ERROR gets back to it.
    if (firstFailure)
        GST_ELEMENT_ERROR(self, STREAM, ENCODE, ("Encoding failed in test encoder"), (nullptr));
    return flowError ? GST_FLOW_ERROR : GST_FLOW_OK;
}

// Raw caps become H.264 caps of the same size and rate, as a real encoder
// announces them; everything else passes on as usual, so EOS closes the
// branch behind.
GstCaps* h264CapsFor(const GstCaps* raw)
{
    GstCaps* caps = gst_caps_new_simple("video/x-h264", "stream-format", G_TYPE_STRING, "byte-stream",
                                        "alignment", G_TYPE_STRING, "au", nullptr);
    // ANY and EMPTY caps have no structure to read, so the result then holds only format and
    // alignment. Raw caps of 160x120 at 30/1 give byte-stream, au, 160, 120 and 30/1; a field
    // absent from the input is left out.
    if (gst_caps_get_size(raw) > 0) {
        const GstStructure* in = gst_caps_get_structure(raw, 0);
        GstStructure* out = gst_caps_get_structure(caps, 0);
        for (const char* field : {"width", "height", "framerate", "pixel-aspect-ratio"}) {
            if (const GValue* value = gst_structure_get_value(in, field))
                gst_structure_set_value(out, field, value);
        }
    }
    return caps;
}

// An event function owns its event: the caps branch replaces the event and so must unref it, while
// the default handler takes over any other.
gboolean sinkEvent(GstPad* pad, GstObject* parent, GstEvent* event)
{
    MavoTestH264Enc* self = TEST_H264_ENC(parent);
    if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        GstCaps* raw = nullptr;
        gst_event_parse_caps(event, &raw);
        // The raw caps are borrowed from the event, so the new caps are built before the event is
        // released.
        GstCaps* caps = h264CapsFor(raw);
        gst_event_unref(event);
        // Downstream may refuse them while unlinked; the raw side stays accepted.
        gst_pad_push_event(self->srcpad, gst_event_new_caps(caps));
        gst_caps_unref(caps);
        return TRUE;
    }
    return gst_pad_event_default(pad, parent, event);
}

// GObject checks access and range before calling this, so a target-usage of 9 or a write to
// received-buffers does not get here.
void setProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec)
{
    MavoTestH264Enc* self = TEST_H264_ENC(object);
    GST_OBJECT_LOCK(self);
    switch (id) {
    case PROP_BITRATE: self->bitrate = g_value_get_uint(value); break;
    case PROP_MAX_BITRATE: self->maxBitrate = g_value_get_uint(value); break;
    case PROP_GOP_SIZE: self->gopSize = g_value_get_int(value); break;
    case PROP_ZEROLATENCY: self->zeroLatency = g_value_get_boolean(value); break;
    case PROP_TARGET_USAGE: self->targetUsage = g_value_get_uint(value); break;
    case PROP_TRELLIS: self->trellis = g_value_get_boolean(value); break;
    case PROP_FLOW_ERROR: self->flowError = g_value_get_boolean(value); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
    }
    GST_OBJECT_UNLOCK(self);
}

// The lock lets received-buffers be polled while chain() is counting on the streaming thread.
void getProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    MavoTestH264Enc* self = TEST_H264_ENC(object);
    GST_OBJECT_LOCK(self);
    switch (id) {
    case PROP_BITRATE: g_value_set_uint(value, self->bitrate); break;
    case PROP_MAX_BITRATE: g_value_set_uint(value, self->maxBitrate); break;
    case PROP_GOP_SIZE: g_value_set_int(value, self->gopSize); break;
    case PROP_ZEROLATENCY: g_value_set_boolean(value, self->zeroLatency); break;
    case PROP_TARGET_USAGE: g_value_set_uint(value, self->targetUsage); break;
    case PROP_TRELLIS: g_value_set_boolean(value, self->trellis); break;
    case PROP_FLOW_ERROR: g_value_set_boolean(value, self->flowError); break;
    case PROP_RECEIVED: g_value_set_uint64(value, self->received); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
    }
    GST_OBJECT_UNLOCK(self);
}

GstStateChangeReturn changeState(GstElement* element, GstStateChange transition)
{
    MavoTestH264Enc* self = TEST_H264_ENC(element);
    // The reset comes before chaining up because the parent activates the pads in this transition
    // and buffers may arrive from then on. After a stop the count stays readable until the next
    // start.
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) {
        GST_OBJECT_LOCK(self);
        self->failed = FALSE;
        self->received = 0;
        GST_OBJECT_UNLOCK(self);
    }
    return GST_ELEMENT_CLASS(test_h264_enc_parent_class)->change_state(element, transition);
}

// Runs once, for the base type; the subtypes inherit the functions, properties, pad templates and
// metadata set here.
void test_h264_enc_class_init(MavoTestH264EncClass* klass)
{
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
    objectClass->set_property = setProperty;
    objectClass->get_property = getProperty;
    elementClass->change_state = changeState;
    constexpr auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    g_object_class_install_property(objectClass, PROP_BITRATE,
        g_param_spec_uint("bitrate", "Bitrate", "Bitrate in kbit/s", 0, 200000, 2000, rw));
    g_object_class_install_property(objectClass, PROP_MAX_BITRATE,
        g_param_spec_uint("max-bitrate", "Max bitrate", "Peak bitrate in kbit/s", 0, 200000, 0, rw));
    g_object_class_install_property(objectClass, PROP_GOP_SIZE,
        g_param_spec_int("gop-size", "GOP size", "Frames between key frames", -1, G_MAXINT, 75, rw));
    g_object_class_install_property(objectClass, PROP_ZEROLATENCY,
        g_param_spec_boolean("zerolatency", "Zero latency", "Zero latency mode", FALSE, rw));
    g_object_class_install_property(objectClass, PROP_TARGET_USAGE,
        g_param_spec_uint("target-usage", "Target usage", "1: best quality, 7: best speed", 1, 7, 4, rw));
    g_object_class_install_property(objectClass, PROP_TRELLIS,
        g_param_spec_boolean("trellis", "Trellis", "Trellis quantisation", FALSE, rw));
    g_object_class_install_property(objectClass, PROP_FLOW_ERROR,
        g_param_spec_boolean("flow-error", "Flow error", "Return an error for failed buffers", TRUE, rw));
    g_object_class_install_property(objectClass, PROP_RECEIVED,
        g_param_spec_uint64("received-buffers", "Received buffers", "Buffers taken so far", 0, G_MAXUINT64, 0,
                            GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    gst_element_class_add_static_pad_template(elementClass, &sinkTemplate);
    gst_element_class_add_static_pad_template(elementClass, &srcTemplate);
    gst_element_class_set_static_metadata(elementClass, "Test H.264 encoder", "Codec/Encoder/Video",
                                          "Takes raw video and never produces any", "MAVO tests");
}

void test_h264_enc_init(MavoTestH264Enc* self)
{
    self->sinkpad = gst_pad_new_from_static_template(&sinkTemplate, "sink");
    gst_pad_set_chain_function(self->sinkpad, chain);
    gst_pad_set_event_function(self->sinkpad, sinkEvent);
    gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);
    self->srcpad = gst_pad_new_from_static_template(&srcTemplate, "src");
    gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
    // GObject zero-fills the instance and does not apply param spec defaults to properties like
    // these, so the nonzero defaults are repeated and must match class init. Otherwise a fresh
    // element would report bitrate 0 while its spec says 2000.
    self->bitrate = 2000;
    self->gopSize = 75;
    self->targetUsage = 4;
    self->flowError = TRUE;
}

// One subtype per behaviour; the behaviour is a class flag.
GType subtype(const char* typeName, gboolean fails)
{
    // Type names are unique in the process, so a repeated call returns the earlier type; the fails
    // argument matters only on the first call for a name.
    GType type = g_type_from_name(typeName);
    if (type)
        return type;
    GTypeQuery query;
    // The subtypes add no fields and therefore take the base's sizes. They need no instance_init,
    // as the base's init runs for their instances too.
    g_type_query(test_h264_enc_get_type(), &query);
    GTypeInfo info = {};
    info.class_size = static_cast<guint16>(query.class_size);
    info.instance_size = static_cast<guint16>(query.instance_size);
    // The class struct starts as a copy of the base's, then this sets the flag. Lambdas without
    // captures convert to the plain function pointer GLib expects.
    info.class_init = fails ? [](gpointer klass, gpointer) { static_cast<MavoTestH264EncClass*>(klass)->fails = TRUE; }
                            : [](gpointer klass, gpointer) { static_cast<MavoTestH264EncClass*>(klass)->fails = FALSE; };
    return g_type_register_static(test_h264_enc_get_type(), typeName, &info, GTypeFlags(0));
}

bool registerAs(const char* factoryName, GType type)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    if (GstElementFactory* existing = gst_element_factory_find(factoryName)) {
        // Comparing types lets a repeated registration succeed, as subtype() returns the same
        // GType each time. A name held by another type yields false and keeps its factory.
        const bool same = gst_element_factory_get_element_type(existing) == type;
        gst_object_unref(existing);
        return same;
    }
    return gst_element_register(nullptr, factoryName, GST_RANK_NONE, type);
}

} // namespace

namespace mavo::testpeers {

bool registerStarvingH264Encoder(const char* factoryName)
{
    // The subtype is made as an argument, before the check inside registerAs() runs, so
    // initialisation has to happen here.
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    return registerAs(factoryName, subtype("MavoStarvingH264Enc", FALSE));
}

bool registerFailingH264Encoder(const char* factoryName)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    return registerAs(factoryName, subtype("MavoFailingH264Enc", TRUE));
}

bool registerEncoderPeers()
{
    // Both calls finish before the results are combined, so a refusal of the first name does not
    // skip the second.
    const bool starving = registerStarvingH264Encoder("qsvh264enc");
    const bool failing = registerFailingH264Encoder("nvh264enc");
    return starving && failing;
}

} // namespace mavo::testpeers
