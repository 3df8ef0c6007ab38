// What a member follows of a transfer: the component's progress signals for
// FTP and HTTP against the real local site, cancelling a transfer and going
// on afterwards, what the progress strip reads out, and the transfer log
// that never shows a password.

#include "ScriptedServices.h"
#include "SiteServer.h"
#include "TestEnv.h"
#include "app/Clock.h"
#include "app/Errors.h"
#include "app/GlobalState.h"
#include "transport/Inet.h"
#include "transport/SiteConfig.h"
#include "transport/TransferLog.h"
#include "transport/TransferMeter.h"
#include "transport/Wait.h"
#include "transport/WebFiles.h"

#include <QtTest>

#include <memory>

namespace {

// The component's transfer signals in the order they came:
// "start <kind> <name>", "progress <done>/<total>", "end".
class TransferRecorder : public QObject
{
public:
    explicit TransferRecorder(Inet& inet)
    {
        connect(&inet, &Inet::TransferStarted, this, [this](int kind, const QString& name) {
            events << QStringLiteral("start %1 %2").arg(kind).arg(name);
        });
        connect(&inet, &Inet::TransferProgress, this, [this](qint64 done, qint64 total) {
            events << QStringLiteral("progress %1/%2").arg(done).arg(total);
        });
        connect(&inet, &Inet::TransferFinished, this, [this] { events << QStringLiteral("end"); });
    }
    // The events with the progress reports in between folded into the last
    // one: "start 0 a.bin", "progress 300000/-1", "end".
    QStringList outline() const
    {
        QStringList folded;
        for (const QString& event : events) {
            if (event.startsWith(QLatin1String("progress")) && !folded.isEmpty() &&
                folded.last().startsWith(QLatin1String("progress")))
                folded.last() = event;
            else
                folded << event;
        }
        return folded;
    }
    QStringList events;
};

std::unique_ptr<Inet> SiteComponent()
{
    auto inet = std::make_unique<Inet>();
    modSkiff::UseFtpAccount(*inet);
    inet->Host = SiteConfig::Host();
    return inet;
}

int Run(Inet& inet, const QString& command)
{
    int last = 0;
    const auto connection = QObject::connect(&inet, &Inet::StateChanged, [&](int state) {
        if (state == icResponseCompleted || state == icError)
            last = state;
    });
    Wait::ExecuteAndWait(inet, command);
    QObject::disconnect(connection);
    return last;
}

} // namespace

class TestTransferProgress : public QObject
{
    Q_OBJECT

    std::unique_ptr<SiteServer> m_site;
    std::unique_ptr<TestEnv> m_env;

private slots:
    void initTestCase()
    {
        qputenv("SKIFF_NET_TIMEOUT", "3");
        m_site = std::make_unique<SiteServer>();
        QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
    }
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        m_site->clearRefusals();
    }
    void cleanup()
    {
        Clock::SetSource({});
        m_env.reset();
    }
    void cleanupTestCase() { m_site.reset(); }

    // Downloads, uploads and folder listings are transfers with their
    // bytes to the last one; a name lookup is none. HTTP knows the whole
    // size from the server's header.
    void everyTransferReportsItsBytesAndEnds()
    {
        const QByteArray big(300000, 'b');
        m_site->writeSiteFile("qxg/big.bin", big);
        m_env->writeLocal("up.bin", QByteArray(70000, 'u'));
        auto inet = SiteComponent();
        TransferRecorder recorder(*inet);

        QCOMPARE(Run(*inet, "cd /users/tarnwardens/qxg"), int(icResponseCompleted));
        QCOMPARE(Run(*inet, "ls big.bin"), int(icResponseCompleted));
        QCOMPARE(Run(*inet, "get big.bin big.bin"), int(icResponseCompleted));
        QCOMPARE(Run(*inet, "send up.bin up.bin"), int(icResponseCompleted));
        QCOMPARE(Run(*inet, "LS /users/tarnwardens/qxg/"), int(icResponseCompleted));
        QCOMPARE(recorder.outline().mid(0, 6),
                 (QStringList{"start 0 big.bin", "progress 300000/-1", "end", "start 1 up.bin",
                              "progress 70000/70000", "end"}));
        QCOMPARE(recorder.outline().mid(6, 1), QStringList{"start 2 /users/tarnwardens/qxg/"});
        QCOMPARE(recorder.outline().last(), QStringLiteral("end"));

        recorder.events.clear();
        QCOMPARE(inet->OpenURLBytes(SiteConfig::HttpBase() + "qxg/big.bin"), big);
        QCOMPARE(recorder.outline(), (QStringList{"start 0 /tarnwardens/qxg/big.bin",
                                                  "progress 300000/300000", "end"}));
    }

    // Cancel ends a stalled transfer at once as a failure without an
    // answer, and the component goes on in the folder it was in.
    void cancellingEndsTheTransferAndTheSessionGoesOn()
    {
        m_site->writeSiteFile("qxg/slow.bin", QByteArray(100000, 's'));
        m_site->writeSiteFile("qxg/one.txt", "one");
        m_site->stall("slow.bin");
        m_env->writeLocal("slow.bin", "mine");
        auto inet = SiteComponent();
        QCOMPARE(Run(*inet, "cd /users/tarnwardens/qxg"), int(icResponseCompleted));
        TransferRecorder recorder(*inet);
        auto cancelOnData = connect(inet.get(), &Inet::TransferProgress, inet.get(),
                                    [&](qint64 done) {
                                        if (done > 0)
                                            inet->Cancel();
                                    });
        Run(*inet, "get slow.bin slow.bin");
        QCOMPARE(recorder.events.last(), QStringLiteral("end"));
        QVERIFY(inet->LastCommandFailed() && inet->LastCommandLostTheServer());
        QCOMPARE(inet->ResponseInfo(), QStringLiteral("The transfer was cancelled."));
        QCOMPARE(inet->LastResponse(), QString());
        QCOMPARE(m_env->readLocal("slow.bin"), QByteArray("mine"));

        disconnect(cancelOnData);
        QCOMPARE(Run(*inet, "get one.txt one.txt"), int(icResponseCompleted));
        QCOMPARE(m_env->readLocal("one.txt"), QByteArray("one"));

        cancelOnData = connect(inet.get(), &Inet::TransferProgress, inet.get(),
                               [&](qint64 done) {
                                   if (done > 0)
                                       inet->Cancel();
                               });
        bool thrown = false;
        try {
            inet->OpenURLBytes(SiteConfig::HttpBase() + "qxg/slow.bin");
        } catch (const SkiffError& error) {
            thrown = error.description().contains("cancelled");
        }
        QVERIFY(thrown);
    }

    // Rows: InetTransfer kind, name, samples "ms:done:total" (the meter
    // starts at 0 ms), the moment read, then caption | amount | percent.
    void whatTheStripReadsOut_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("samples");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole size known")
            << int(itDownload) << "/tarnwardens/news/a.html" << "1000:524288:2097152" << qint64(1000)
            << "Downloading a.html|512.0 KB of 2.0 MB - 512.0 KB/s|25";
        QTest::newRow("no whole size") << int(itDownload) << "notes.txt" << "500:1500:-1"
                                       << qint64(500) << "Downloading notes.txt|1.5 KB - 2.9 KB/s|-1";
        // A server that names less than it sends has no whole size.
        QTest::newRow("size understated") << int(itDownload) << "x.bin" << "1000:3000:1000"
                                          << qint64(1000) << "Downloading x.bin|2.9 KB - 2.9 KB/s|-1";
        // The speed is that of the last seconds: a transfer that stopped is
        // seen to, reports or not.
        QTest::newRow("stalled") << int(itUpload) << "/users/tarnwardens/news/b.html"
                                 << "1000:300000:600000 2000:300000:600000 6000:300000:600000"
                                 << qint64(6000) << "Sending b.html|293.0 KB of 585.9 KB - 0 bytes/s|50";
        QTest::newRow("stalled without reports")
            << int(itDownload) << "c.bin" << "1000:100000:-1" << qint64(10000)
            << "Downloading c.bin|97.7 KB - 9.8 KB/s|-1";
        QTest::newRow("listing") << int(itListing) << "/users/tarnwardens/news/" << "" << qint64(0)
                                 << "Listing news/|0 bytes - 0 bytes/s|-1";
        QTest::newRow("one byte") << int(itDownload) << "d" << "1000:1:1" << qint64(1000)
                                  << "Downloading d|1 byte of 1 byte - 1 byte/s|100";
    }
    void whatTheStripReadsOut()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, samples);
        QFETCH(qint64, now);
        QFETCH(QString, expected);
        TransferMeter meter;
        meter.Start(kind, name, 0);
        for (const QString& sample : samples.split(' ', Qt::SkipEmptyParts)) {
            const QStringList parts = sample.split(':');
            meter.Update(parts[1].toLongLong(), parts[2].toLongLong(), parts[0].toLongLong());
        }
        QCOMPARE(QStringList({meter.Caption(), meter.Amount(now), QString::number(meter.Percent())})
                     .join('|'),
                 expected);
    }

    // Whoever wrote the line, a server's reply or a failure's reason, no
    // password reaches the log.
    void noPasswordReachesTheLog_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("logged");
        const QString password = SiteConfig::FtpPassword();
        QTest::newRow("the account's") << "230 pell logged in with " + password
                                       << "230 pell logged in with ****";
        QTest::newRow("PASS") << "PASS hunter2 now" << "PASS ****";
        QTest::newRow("pass typed") << "pass  x" << "pass ****";
        QTest::newRow("proxy") << "Could not find the proxy ann:s3cr3t@proxy.example:8080: no"
                               << "Could not find the proxy ann:****@proxy.example:8080: no";
        QTest::newRow("address") << "ftp://pell:abc@host/x" << "ftp://pell:****@host/x";
        QTest::newRow("nothing secret")
            << "notes.txt: fetched (1.0 KB) for orrin@example.org"
            << "notes.txt: fetched (1.0 KB) for orrin@example.org";
    }
    void noPasswordReachesTheLog()
    {
        QFETCH(QString, line);
        QFETCH(QString, logged);
        Clock::SetSource([] { return QDateTime(QDate(2026, 3, 1), QTime(15, 7, 9)); });
        TransferLog log;
        QSignalSpy added(&log, &TransferLog::Added);
        log.Add(line);
        QCOMPARE(log.Lines(), QStringList{"15:07:09  " + logged});
        QCOMPARE(added.value(0).value(0).toString(), log.Lines().first());
    }

    // The web-site operations note what became of each file, with the
    // reason of a failure.
    void theWebSiteOperationsNoteEachFile()
    {
        m_site->writeSiteFile("news/a.html", QByteArray(2048, 'a'));
        auto inet = SiteComponent();
        TransferLog log;
        inet->Log = &log;
        ScriptedServices services;
        QString toFile = modSkiff::kSaveToFile;
        QVERIFY(modSkiff::DownloadWebFile(*inet, "news/a.html", toFile));
        QVERIFY(modSkiff::UploadWebFile(*inet, "news/a.html"));
        QVERIFY(modSkiff::DeleteWebFile(*inet, "news/a.html"));
        services.answer(vbOK);
        QVERIFY(!modSkiff::DownloadWebFile(*inet, "news/a.html", toFile));
        m_site->refuse("a.html");
        services.answer(vbOK);
        QVERIFY(!modSkiff::UploadWebFile(*inet, "news/a.html"));
        QStringList lines;
        for (const QString& line : log.Lines())
            lines << line.mid(10);
        QCOMPARE(lines, (QStringList{"news/a.html: downloaded (2.0 KB)", "news/a.html: sent (2.0 KB)",
                                     "news/a.html: deleted on the server",
                                     "news/a.html: not downloaded: the server answered 404",
                                     "news/a.html: not sent: 550 Upload refused.; the server's "
                                     "previous copy was put back"}));
    }
};

QTEST_GUILESS_MAIN(TestTransferProgress)
#include "tst_transfer_progress.moc"
