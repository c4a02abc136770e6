#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

// Translators keep the catalogues with lupdate and Qt Linguist. lupdate keeps
// only the texts it can see marked in the sources; an entry whose text it
// cannot find becomes obsolete and its translation is lost to the program.
// This test runs lupdate over the sources, exactly as the catalogues' update
// target does, into copies of the three catalogues.
namespace {

struct Entry
{
    QString context;
    QString source;
    QString translation;
    QString type; // "", "unfinished", "obsolete" or "vanished"
};

struct Catalogue
{
    QString fileName;
    QString language; // "ko", "en", "ja"
    QByteArray committed;
    QByteArray updated;
    QList<Entry> committedEntries;
    QList<Entry> updatedEntries;
};

// Texts that the catalogues carry without a translation on purpose.
struct Untranslated
{
    const char* context;
    const char* source;
    QStringList languages;
};

const Untranslated kUntranslated[] = {
    // Shown in Korean in every language.
    {"QObject", "녹화 중에는 카메라 등록을 해제할 수 없습니다.", {"en", "ja"}},
    {"QObject", "PC에서 Wi-Fi를 켜세요.", {"en", "ja"}},
    {"UnregisterConfirmDialog", "녹화 중에는 카메라 등록을 해제할 수 없습니다.", {"en", "ja"}},
    {"mavo::app::WifiConnectService", "Wi-Fi를 켜는 중…", {"en", "ja"}},
    {"mavo::app::WifiConnectService", "PC에서 Wi-Fi를 켜세요.", {"en", "ja"}},
    // The registration wizard's own refusal of a network without a camera
    // name; the Wi-Fi service's text of the same words is translated.
    {"Main", "이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다.", {"en", "ja"}},
    // Registry texts that have an English text and no Japanese one yet: a
    // Japanese user sees them in Korean.
    {"QObject", "새 장치 식별자가 비어 있습니다.", {"ja"}},
    {"QObject", "카메라 장치가 다시 배정되었습니다.", {"ja"}},
    {"QObject", "이미 연결된 카메라입니다.", {"ja"}},
    {"QObject", "등록된 카메라가 아닙니다.", {"ja"}},
    {"QObject", "녹화 중에는 카메라 이름을 변경할 수 없습니다.", {"ja"}},
    {"QObject", "카메라 등록이 해제되었습니다.", {"ja"}},
    {"QObject", "시리얼 번호가 너무 깁니다.", {"ja"}},
    // Dialog texts with an English text and no Japanese one yet.
    {"RenameDialog", "녹화 중에는 카메라 이름을 변경할 수 없습니다.", {"ja"}},
    {"RenameDialog", "카메라 이름 변경", {"ja"}},
    {"RenameDialog", "새 카메라 이름", {"ja"}},
    {"RenameDialog", "확인", {"ja"}},
    {"EncoderUnavailableDialog", "녹화를 시작할 수 없습니다", {"ja"}},
    {"EncoderUnavailableDialog",
     "이 PC에서 사용할 수 있는 H.264 영상 인코더를 찾지 못했습니다. 녹화에는 인코더가 반드시 필요합니다.\n\n다음을 확인해 주세요.\n· 그래픽 드라이버를 최신 버전으로 업데이트\n· 문제가 계속되면 진단 로그와 함께 support@mavo.co.kr 로 문의\n\n이 상태는 정상적인 설치에서는 발생하지 않습니다.",
     {"ja"}},
    {"EncoderUnavailableDialog", "확인", {"ja"}},
    {"DiskFullDialog", "저장 공간 부족", {"ja"}},
    {"DiskFullDialog", "저장 공간이 부족해 녹화를 멈췄습니다.", {"ja"}},
    {"DiskFullDialog", "저장 공간이 부족해 녹화 파일을 저장하지 못했습니다.", {"ja"}},
    {"DiskFullDialog", "슬롯 %1 · %2", {"ja"}},
    {"DiskFullDialog", "폴더 열기", {"ja"}},
    {"DiskFullDialog", "확인", {"ja"}},
    // Camera manager texts with an English text and no Japanese one yet.
    {"mavo::app::CameraManager", "경로가 비어 있습니다", {"ja"}},
    {"mavo::app::CameraManager", "폴더를 만들 수 없습니다", {"ja"}},
    {"mavo::app::CameraManager", "쓰기 권한이 없습니다", {"ja"}},
    {"mavo::app::CameraManager", "잘못된 슬롯입니다", {"ja"}},
    {"mavo::app::CameraManager", "슬롯 %1 녹화 경로를 기본값으로 되돌렸습니다", {"ja"}},
    {"mavo::app::CameraManager", "슬롯 %1 녹화 경로가 변경되었습니다", {"ja"}},
    {"mavo::app::CameraManager", "프로필 기본", {"ja"}},
    // Recording texts with an English text and no Japanese one yet.
    {"mavo::app::CameraManager", "녹화할 카메라가 없습니다", {"ja"}},
    {"mavo::app::CameraManager", "스트리밍 중인 카메라만 녹화할 수 있습니다", {"ja"}},
    {"mavo::app::CameraManager", "녹화 시작: %1", {"ja"}},
    {"mavo::app::CameraManager", "녹화 시작 실패: %1", {"ja"}},
    {"mavo::app::CameraManager", "녹화 저장 중…", {"ja"}},
    {"mavo::app::CameraManager", "전체 녹화 시작: %1대", {"ja"}},
    {"mavo::app::CameraManager", "녹화 가능한 슬롯이 없습니다", {"ja"}},
    {"mavo::app::CameraManager", "전체 녹화 종료: %1대", {"ja"}},
    {"mavo::app::CameraManager", "종료할 녹화가 없습니다", {"ja"}},
    {"mavo::app::CameraManager", "%1: 녹화 중 일부 프레임이 누락되었습니다", {"ja"}},
    {"mavo::app::CameraManager", "녹화 저장 완료: %1", {"ja"}},
    {"mavo::app::CameraManager", "녹화 종료: %1", {"ja"}},
    {"mavo::app::CameraManager", "무선 카메라는 해상도/FPS를 변경할 수 없습니다", {"ja"}},
    {"mavo::app::CameraManager", "녹화 중에는 카메라 입력 모드를 변경할 수 없습니다. 녹화를 중지하세요.", {"ja"}},
    {"mavo::app::CameraManager", "지원하지 않는 해상도/FPS 조합입니다", {"ja"}},
    {"mavo::app::CameraManager", "카메라 입력 모드 적용 중: %1", {"ja"}},
    {"mavo::app::CameraManager", "카메라 입력 모드 시작 실패 — 이전 모드로 복구", {"ja"}},
    {"mavo::app::CameraManager", "실측 FPS 검증 중 (3초): %1", {"ja"}},
    {"mavo::app::CameraManager", "카메라 입력 모드 적용 완료: %1", {"ja"}},
    {"mavo::app::CameraManager", "적용됨 (성능 저하): %1", {"ja"}},
    {"mavo::app::CameraManager", "협상값 불일치 — 이전 모드로 복구", {"ja"}},
    {"mavo::app::CameraManager", "타임스탬프 불연속 — 이전 모드로 복구", {"ja"}},
    {"mavo::app::CameraManager", "첫 프레임 수신 시간 초과 — 이전 모드로 복구", {"ja"}},
    {"mavo::app::CameraManager", "실측 FPS 부족 (%1 fps, 요청 %2) — 이전 모드로 복구", {"ja"}},
    {"mavo::app::CameraManager", "카메라 재연결 중…", {"ja"}},
    {"mavo::app::CameraManager", "연결되었습니다", {"ja"}},
    {"mavo::app::CameraManager", "미리보기 시작 실패: %1", {"ja"}},
    {"mavo::app::CameraManager", "원본", {"ja"}},
    {"mavo::app::CameraManager", "원본 FPS", {"ja"}},
    {"mavo::app::CameraManager", "슬롯 이동: 진행 중이던 녹화를 종료했습니다", {"ja"}},
    {"mavo::app::CameraManager", "최대 %1대까지 표시할 수 있습니다", {"ja"}},
    {"mavo::app::CameraManager", "%1 연결 중", {"ja"}},
    // Grid and tile texts with an English text and no Japanese one yet.
    {"CameraTile", "연결 실패", {"ja"}},
    {"CameraTile", "연결 중…", {"ja"}},
    {"CameraTile", "이 PC가 카메라 Wi-Fi에 연결되어 있지 않습니다", {"ja"}},
    {"CameraTile", "카메라 Wi-Fi에 연결", {"ja"}},
    {"CameraTile", "REC 경고", {"ja"}},
    {"CameraTile", "REC %1", {"ja"}},
    {"CameraTile", "슬롯에서 제거", {"ja"}},
    {"VideoGrid", "(비어 있음)", {"ja"}},
    {"VideoGrid", "슬롯 위치 바꾸기", {"ja"}},
    {"VideoGrid", "전체 녹화 종료", {"ja"}},
    {"VideoGrid", "전체 녹화 시작", {"ja"}},
    {"VideoGrid", "녹화 중인 슬롯 전부 종료", {"ja"}},
    {"VideoGrid", "녹화 가능한 슬롯 전부 시작", {"ja"}},
    {"VideoGrid", "화면 축소", {"ja"}},
    {"VideoGrid", "화면 확대/축소 초기화", {"ja"}},
    {"VideoGrid", "화면 확대", {"ja"}},
    {"VideoGrid", "빈 슬롯", {"ja"}},
    {"VideoGrid", "카메라를 배정하세요", {"ja"}},
    {"VideoGrid", "연결 실패", {"ja"}},
    {"VideoGrid", "카메라 연결 상태를 확인하세요", {"ja"}},
    // The wireless life cycle's status texts: English only so far.
    {"mavo::app::CameraManager", "PC에서 Wi-Fi를 켜세요", {"ja"}},
    {"mavo::app::CameraManager", "카메라 Wi-Fi 이름을 확인할 수 없습니다", {"ja"}},
    // Settings drawer texts with an English text and no Japanese one yet.
    {"SettingsDrawer", "상하 반전·좌우 반전·포커스 어시스트를 모두 선택하면 적용할 수 있습니다.", {"ja"}},
    {"SettingsDrawer", "설정 다시 불러오기", {"ja"}},
    {"SettingsDrawer", "적용", {"ja"}},
};

bool untranslatedOnPurpose(const QString& language, const Entry& entry)
{
    for (const Untranslated& u : kUntranslated) {
        if (entry.context == QLatin1String(u.context) && entry.source == QString::fromUtf8(u.source)
            && u.languages.contains(language))
            return true;
    }
    return false;
}

QString describe(const QString& fileName, const Entry& entry)
{
    return QStringLiteral("  %1: [%2] \"%3\"").arg(fileName, entry.context, entry.source);
}

QList<Entry> readEntries(const QByteArray& xml, QString* language, QString* error)
{
    QList<Entry> entries;
    QXmlStreamReader reader(xml);
    QString context;
    Entry entry;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const auto name = reader.name();
        if (name == QLatin1String("TS")) {
            if (language)
                *language = reader.attributes().value(QLatin1String("language")).toString().section('_', 0, 0);
        } else if (name == QLatin1String("name")) {
            context = reader.readElementText();
        } else if (name == QLatin1String("message")) {
            entry = Entry{context, {}, {}, {}};
        } else if (name == QLatin1String("source")) {
            entry.source = reader.readElementText();
        } else if (name == QLatin1String("translation")) {
            entry.type = reader.attributes().value(QLatin1String("type")).toString();
            entry.translation = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            entries.append(entry);
        }
    }
    if (reader.hasError() && error)
        *error = reader.errorString();
    return entries;
}

// QTest cuts long failure messages short: the entries go to the log, one a line.
bool listed(const QString& header, const QStringList& lines)
{
    if (lines.isEmpty())
        return true;
    qWarning().noquote() << header;
    for (const QString& line : lines)
        qWarning().noquote() << line;
    return false;
}

QString countText(const QStringList& lines)
{
    return QStringLiteral("%1 listed above").arg(lines.size());
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCatalogues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QStringList originals = QStringLiteral(MAVO_TS_FILES).split('|');
        QCOMPARE(originals.size(), 3);
        QStringList copies;
        for (const QString& original : originals) {
            Catalogue catalogue;
            catalogue.fileName = QFileInfo(original).fileName();
            catalogue.committed = readAll(original);
            QVERIFY2(!catalogue.committed.isEmpty(), qPrintable(original));
            const QString copy = m_dir.filePath(catalogue.fileName);
            QVERIFY(QFile::copy(original, copy));
            QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
            copies << copy;
            m_catalogues << catalogue;
        }

        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments = QStringLiteral(MAVO_LUPDATE_OPTIONS).split('|', Qt::SkipEmptyParts);
        arguments << QStringLiteral("-silent") << QStringLiteral("@" MAVO_LUPDATE_LIST_FILE) << QStringLiteral("-ts")
                  << copies;
        lupdate.start(QStringLiteral(MAVO_LUPDATE), arguments);
        QVERIFY2(lupdate.waitForFinished(30000), "lupdate did not finish");
        const QByteArray output = lupdate.readAll();
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, output.constData());
        // Silent, lupdate prints only what it could not make sense of (a class
        // it cannot place, a mark it cannot read), each a text in a wrong context.
        QVERIFY2(output.trimmed().isEmpty(), output.constData());

        for (int i = 0; i < m_catalogues.size(); ++i) {
            Catalogue& catalogue = m_catalogues[i];
            catalogue.updated = readAll(copies.at(i));
            QString error;
            catalogue.committedEntries = readEntries(catalogue.committed, &catalogue.language, &error);
            QVERIFY2(error.isEmpty(), qPrintable(catalogue.fileName + ": " + error));
            catalogue.updatedEntries = readEntries(catalogue.updated, nullptr, &error);
            QVERIFY2(error.isEmpty(), qPrintable(catalogue.fileName + ": " + error));
            QVERIFY2(!catalogue.updatedEntries.isEmpty(), qPrintable(catalogue.fileName));
        }
    }

    void noEntryBecomesObsolete()
    {
        QStringList lost;
        for (const Catalogue& catalogue : std::as_const(m_catalogues)) {
            for (const Entry& entry : catalogue.updatedEntries) {
                if (entry.type == QLatin1String("obsolete") || entry.type == QLatin1String("vanished"))
                    lost << describe(catalogue.fileName, entry);
            }
        }
        QVERIFY2(listed(QStringLiteral("lupdate finds no marked source text for these entries and would keep "
                                       "them only as obsolete (mark the text where it is written with "
                                       "tr/qsTr/QT_TRANSLATE_NOOP in the entry's context, or remove the entry "
                                       "when the text is gone):"),
                        lost),
                 qPrintable(countText(lost)));
    }

    void everyTextHasItsTranslations()
    {
        QStringList missing;
        for (const Catalogue& catalogue : std::as_const(m_catalogues)) {
            if (catalogue.language == QLatin1String("ko"))
                continue;
            for (const Entry& entry : catalogue.updatedEntries) {
                if (entry.type == QLatin1String("unfinished") && !untranslatedOnPurpose(catalogue.language, entry))
                    missing << describe(catalogue.fileName, entry);
            }
        }
        QVERIFY2(listed(QStringLiteral("texts without a finished translation (refresh the catalogues with the "
                                       "update target and translate them, or list a text that stays "
                                       "untranslated on purpose in this test):"),
                        missing),
                 qPrintable(countText(missing)));
    }

    void koreanCatalogueShowsTheSource()
    {
        QStringList wrong;
        for (const Catalogue& catalogue : std::as_const(m_catalogues)) {
            if (catalogue.language != QLatin1String("ko"))
                continue;
            for (const Entry& entry : catalogue.updatedEntries) {
                if (!entry.translation.isEmpty() && entry.translation != entry.source)
                    wrong << describe(catalogue.fileName, entry) + QStringLiteral(" -> \"%1\"").arg(entry.translation);
            }
        }
        QVERIFY2(listed(QStringLiteral("Korean entries whose text differs from the source:"), wrong),
                 qPrintable(countText(wrong)));
    }

    void committedCataloguesAreWhatLupdateWrites()
    {
        QStringList stale;
        for (const Catalogue& catalogue : std::as_const(m_catalogues)) {
            if (catalogue.updated != catalogue.committed)
                stale << QStringLiteral("  i18n/") + catalogue.fileName;
        }
        QVERIFY2(listed(QStringLiteral("lupdate changes these catalogues; run `cmake --build build --target "
                                       "update_translations` and commit what it writes:"),
                        stale),
                 qPrintable(countText(stale)));
    }

    void compiledCataloguesShowEveryTranslation()
    {
        for (const Catalogue& catalogue : std::as_const(m_catalogues)) {
            const QString qm = QStringLiteral(":/i18n/%1.qm").arg(QFileInfo(catalogue.fileName).completeBaseName());
            QTranslator translator;
            QVERIFY2(translator.load(qm), qPrintable(qm));
            for (const Entry& entry : catalogue.committedEntries) {
                if (!entry.type.isEmpty() || entry.translation.isEmpty())
                    continue;
                const QString shown =
                    translator.translate(entry.context.toUtf8().constData(), entry.source.toUtf8().constData());
                QVERIFY2(shown == entry.translation, qPrintable(describe(catalogue.fileName, entry)));
            }
        }
    }

private:
    QTemporaryDir m_dir;
    QList<Catalogue> m_catalogues;
};

QTEST_GUILESS_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
