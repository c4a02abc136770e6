/*
 * Connects each signal the target's class adds to one slot, which looks up the emitting signal's
 * name through the sender.
 */
#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QStringList>

// Records the names of every signal an object emits, in order.
class SignalRecorder : public QObject
{
    Q_OBJECT

public:
    explicit SignalRecorder(QObject* target)
    {
        const QMetaObject* meta = target->metaObject();
        const QMetaMethod record = metaObject()->method(metaObject()->indexOfSlot("recordEmission()"));
        // Starting past QObject's own methods leaves out destroyed() and objectNameChanged().
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                connect(target, method, this, record);
        }
        m_target = target;
    }

    QStringList names;

private Q_SLOTS:
    void recordEmission()
    {
        // sender() and senderSignalIndex() are valid only inside a slot that a signal invoked.
        const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
        names << QString::fromLatin1(signal.name());
    }

private:
    QObject* m_target = nullptr;
};
