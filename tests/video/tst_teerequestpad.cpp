// The holder of a tee's request pad: whatever way it lets the pad go, the
// tee gets it back once, and a pad whose tee is gone is only dropped.
#include "TeeRequestPad.h"

#include <QtTest>

using mavo::video::TeeRequestPad;

namespace {

GstElement* newTee()
{
    return static_cast<GstElement*>(gst_object_ref_sink(gst_element_factory_make("tee", nullptr)));
}

int sourcePads(GstElement* tee)
{
    return int(tee->numsrcpads);
}

} // namespace

class TestTeeRequestPad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { gst_init(nullptr, nullptr); }

    void releaseGivesThePadBack()
    {
        g_autoptr(GstElement) tee = newTee();
        QVERIFY(tee);
        TeeRequestPad pad;
        QVERIFY(!pad);
        QVERIFY(pad.request(tee));
        QVERIFY(pad.get());
        QCOMPARE(sourcePads(tee), 1);
        pad.release();
        QVERIFY(!pad);
        QCOMPARE(sourcePads(tee), 0);
        pad.release();
        QCOMPARE(sourcePads(tee), 0);
    }

    void scopeEndGivesThePadBack()
    {
        g_autoptr(GstElement) tee = newTee();
        {
            TeeRequestPad pad;
            QVERIFY(pad.request(tee));
            QCOMPARE(sourcePads(tee), 1);
        }
        QCOMPARE(sourcePads(tee), 0);
    }

    void secondRequestReleasesTheFirst()
    {
        g_autoptr(GstElement) tee = newTee();
        TeeRequestPad pad;
        QVERIFY(pad.request(tee));
        // A reference of the test's own keeps the first pad alive, so the
        // second cannot be made in its memory and the two are told apart.
        g_autoptr(GstPad) first = GST_PAD(gst_object_ref(pad.get()));
        QVERIFY(pad.request(tee));
        QVERIFY(pad.get() != first);
        QCOMPARE(sourcePads(tee), 1);
        // The first went back to the tee: it has no parent, and the tee's one
        // source pad is the second.
        g_autoptr(GstObject) parent = gst_object_get_parent(GST_OBJECT(first));
        QVERIFY(!parent);
        QVERIFY(!g_list_find(tee->srcpads, first));
        QVERIFY(g_list_find(tee->srcpads, pad.get()));
    }

    void noTeeHoldsNothing()
    {
        TeeRequestPad pad;
        QVERIFY(!pad.request(nullptr));
        QVERIFY(!pad);
    }

    void padOfAVanishedTeeIsOnlyDropped()
    {
        TeeRequestPad pad;
        {
            g_autoptr(GstElement) tee = newTee();
            QVERIFY(pad.request(tee));
        }
        // The tee took its pads off when it went; the held pad has no parent left.
        QVERIFY(pad);
        g_autoptr(GstObject) parent = gst_object_get_parent(GST_OBJECT(pad.get()));
        QVERIFY(!parent);
        pad.release();
        QVERIFY(!pad);
    }
};

QTEST_GUILESS_MAIN(TestTeeRequestPad)
#include "tst_teerequestpad.moc"
