/*
 * Records log messages of one category through Qt's process-wide message handler. The handler is a
 * plain function, so it finds the live object through a static pointer that the constructor sets
 * and the destructor clears. A mutex guards the list, since messages may arrive from other
 * threads.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Collects the messages of one logging category while it lives (the
// previous handler still sees everything).
class CapturedLog
{
public:
    explicit CapturedLog(const char* category = "mavo.camera.settings")
        : m_category(category)
    {
        instance() = this;
        m_previous = qInstallMessageHandler(&CapturedLog::handler);
    }
    ~CapturedLog()
    {
        // The handler is put back before the pointer is cleared, the reverse of the constructor.
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }

    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    QStringList linesContaining(const QString& text) const
    {
        return lines().filter(text);
    }
    bool contains(const QString& text) const { return !linesContaining(text).isEmpty(); }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    static CapturedLog*& instance()
    {
        static CapturedLog* current = nullptr;
        return current;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        CapturedLog* self = instance();
        if (self && context.category && qstrcmp(context.category, self->m_category) == 0) {
            QMutexLocker lock(&self->m_mutex);
            self->m_lines << message;
        }
        if (self && self->m_previous)
            self->m_previous(type, context, message);
    }

    // Only the pointer is kept, so the string must outlive this object; a literal does.
    const char* m_category;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
