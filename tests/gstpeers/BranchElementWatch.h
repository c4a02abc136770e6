#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <gst/gst.h>

// The recording branch's elements ("rec_*") as they join a pipeline, seen
// through a hook on every bin's "element-added", so that a test can make one
// of them fail the way a real element reports a failure: an error message on
// the pipeline's bus.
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
        QMutexLocker lock(&m_mutex);
        for (GstElement* element : std::as_const(m_elements))
            gst_object_unref(element);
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
        if (!name || !g_str_has_prefix(name, "rec_"))
            return TRUE;
        QMutexLocker lock(&self->m_mutex);
        if (GstElement* earlier = self->m_elements.take(QString::fromUtf8(name)))
            gst_object_unref(earlier);
        self->m_elements.insert(QString::fromUtf8(name), GST_ELEMENT(gst_object_ref(element)));
        return TRUE;
    }

    guint m_signal = 0;
    gulong m_hook = 0;
    QMutex m_mutex;
    QHash<QString, GstElement*> m_elements;
};
