#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <utility>

#include <gst/gst.h>

// The recording branch's elements ("rec_*") and the camera's ("camsrc") as
// they join a pipeline, seen through a hook on every bin's "element-added",
// so that a test can make one of them fail the way a real element reports a
// failure: an error message on the pipeline's bus; and so that it can hold
// the end of stream of a stop on its way into the muxer, where what the test
// injects reaches the close at a point of its choosing, whatever the
// machine's speed.
class BranchElementWatch
{
public:
    BranchElementWatch()
    {
        m_signal = g_signal_lookup("element-added", GST_TYPE_BIN);
        m_hook = g_signal_add_emission_hook(m_signal, 0, &BranchElementWatch::noteElement, this, nullptr);
    }
    ~BranchElementWatch()
    {
        g_signal_remove_emission_hook(m_signal, m_hook);
        releaseEos();
        QMutexLocker lock(&m_mutex);
        for (GstElement* element : std::as_const(m_elements)) {
            g_signal_handlers_disconnect_by_data(element, this);
            gst_object_unref(element);
        }
    }

    // The muxers that join from now on hold an end of stream on their way
    // in until releaseEos(), or for 20 s at most.
    void holdMuxerEos()
    {
        QMutexLocker lock(&m_mutex);
        m_holdEos = true;
    }
    // True once an end of stream is being held.
    bool eosHeld()
    {
        QMutexLocker lock(&m_mutex);
        return m_eosHeld;
    }
    void releaseEos()
    {
        QMutexLocker lock(&m_mutex);
        m_holdEos = false;
        m_eosReleased.wakeAll();
    }
    BranchElementWatch(const BranchElementWatch&) = delete;
    BranchElementWatch& operator=(const BranchElementWatch&) = delete;

    // Posts an error from the latest branch element of that name; false
    // when none was added yet.
    bool postError(const QString& name, const QString& text)
    {
        QMutexLocker lock(&m_mutex);
        GstElement* element = m_elements.value(name);
        if (!element)
            return false;
        GError* error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, text.toUtf8().constData());
        const bool posted = gst_element_post_message(element, gst_message_new_error(GST_OBJECT(element), error, nullptr));
        g_error_free(error);
        return posted;
    }

private:
    static gboolean noteElement(GSignalInvocationHint*, guint count, const GValue* values, gpointer data)
    {
        auto* self = static_cast<BranchElementWatch*>(data);
        if (count < 2)
            return TRUE;
        auto* element = GST_ELEMENT(g_value_get_object(&values[1]));
        g_autofree gchar* name = gst_element_get_name(element);
        if (!name || !(g_str_has_prefix(name, "rec_") || g_str_equal(name, "camsrc")))
            return TRUE;
        QMutexLocker lock(&self->m_mutex);
        if (GstElement* earlier = self->m_elements.take(QString::fromUtf8(name))) {
            g_signal_handlers_disconnect_by_data(earlier, self);
            gst_object_unref(earlier);
        }
        self->m_elements.insert(QString::fromUtf8(name), GST_ELEMENT(gst_object_ref(element)));
        // The muxer's inputs are request pads, made as the branch is linked.
        if (self->m_holdEos && g_str_equal(name, "rec_mux"))
            g_signal_connect(element, "pad-added", G_CALLBACK(&BranchElementWatch::muxerPadAdded), self);
        return TRUE;
    }

    static void muxerPadAdded(GstElement*, GstPad* pad, gpointer data)
    {
        if (GST_PAD_IS_SINK(pad))
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &BranchElementWatch::holdEos, data, nullptr);
    }

    static GstPadProbeReturn holdEos(GstPad*, GstPadProbeInfo* info, gpointer data)
    {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS)
            return GST_PAD_PROBE_OK;
        auto* self = static_cast<BranchElementWatch*>(data);
        QMutexLocker lock(&self->m_mutex);
        QDeadlineTimer limit(20000);
        self->m_eosHeld = self->m_holdEos;
        while (self->m_holdEos && !limit.hasExpired())
            self->m_eosReleased.wait(&self->m_mutex, limit);
        return GST_PAD_PROBE_OK;
    }

    guint m_signal = 0;
    gulong m_hook = 0;
    QMutex m_mutex;
    QWaitCondition m_eosReleased;
    bool m_holdEos = false;
    bool m_eosHeld = false;
    QHash<QString, GstElement*> m_elements;
};
