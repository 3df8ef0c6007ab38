// The transfer component against the real local site: the command
// vocabulary, the queue and its states, responses, failures and time-outs,
// HTTP; what a member follows of a transfer: the progress signals,
// cancelling and going on afterwards, what the progress strip reads out, and
// the transfer log that never shows a password. (Large files: bench_transfer.)

#include "InetRun.h"
#include "SiteTestCase.h"

#include "app/Clock.h"
#include "app/Errors.h"
#include "app/GlobalState.h"
#include "app/SiteText.h"
#include "app/modSkiff.h"
#include "transport/SiteConfig.h"
#include "transport/TlsSupport.h"
#include "transport/TransferLog.h"
#include "transport/TransferMeter.h"
#include "transport/Wait.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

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

// Everything written to standard error (the file descriptor, so libcurl's
// own traces count too) and every Qt message, while it lives.
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        s_messages.clear();
        m_previousHandler = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { s_messages << text; });
        std::fflush(stderr);
        m_file.open();
        m_saved = ::dup(2);
        ::dup2(m_file.handle(), 2);
    }
    ~StandardErrorCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        qInstallMessageHandler(m_previousHandler);
    }
    QByteArray written()
    {
        std::fflush(stderr);
        return ReadFileBytes(m_file.fileName()) + s_messages.join('\n').toUtf8();
    }

private:
    static inline QStringList s_messages;
    QTemporaryFile m_file;
    int m_saved = -1;
    QtMessageHandler m_previousHandler = nullptr;
};

} // namespace

class TestInet : public SiteTestCase
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("SKIFF_NET_TIMEOUT", "2");
        SiteTestCase::initTestCase();
    }
    void init()
    {
        SiteTestCase::init();
        signIn();
    }
    void cleanup()
    {
        Clock::SetSource({});
        qputenv("SKIFF_TLS", "require");
        SetTrustQuestion({});
        SiteTestCase::cleanup();
    }

    void folderEntriesMarkSubfoldersAndLeaveOutDotEntries()
    {
        site().writeSiteFile("entries/index.html", "i");
        site().writeSiteFile("entries/.hidden.txt", "h");
        site().writeSiteFile("entries/my file.txt", "m");
        site().writeSiteFile(QString::fromUtf8("entries/caf\u00e9.txt"), "c");
        site().writeSiteFile("entries/news/today.html", "t");
        QDir().mkpath(site().sitePath("entries/empty folder"));
        auto inet = SiteComponent();

        const Completion entries = Run(*inet, "LS /users/tarnwardens/entries");
        QCOMPARE(entries.state, 12);
        QStringList lines = entries.response.split("\r\n");
        QCOMPARE(lines.takeLast(), QString()); // every entry ends with CR LF
        lines.sort();
        QCOMPARE(lines, (QStringList{".hidden.txt", QString::fromUtf8("caf\u00e9.txt"),
                                     "empty folder/", "index.html", "my file.txt", "news/"}));

        // A file's path is listed too (the server's MLSD lists folders only).
        const Completion one = Run(*inet, "LS /users/tarnwardens/entries/my file.txt");
        QCOMPARE(one.state, 12);
        QCOMPARE(one.response, "my file.txt\r\n");
        const QStringList log = site().ftpLog();
        const int mlsd = int(log.indexOf("MLSD /users/tarnwardens/entries/my file.txt"));
        QVERIFY(mlsd >= 0 && mlsd < log.indexOf("LIST /users/tarnwardens/entries/my file.txt"));

        QCOMPARE(Run(*inet, "LS /users/tarnwardens/no such folder").state, 11);
        QCOMPARE(Run(*inet, "LS /users/tarnwardens/entries/empty folder").response, QString());
    }

    void failedDownloadsLeaveTheLocalFileAlone()
    {
        env().writeLocal("keep.txt", "precious");
        const QStringList before = QDir(env().localFolder()).entryList(QDir::Files);
        auto inet = SiteComponent();
        QCOMPARE(Run(*inet, "get /users/tarnwardens/missing.txt keep.txt").state, 11);
        QCOMPARE(env().readLocal("keep.txt"), QByteArray("precious"));
        QCOMPARE(QDir(env().localFolder()).entryList(QDir::Files), before);

        // A read-only copy is the member's: a download does not replace it.
        site().writeSiteFile("qxg/new.txt", "new");
        modSkiff::SetReadOnly(env().localPath("keep.txt"), true, true);
        QCOMPARE(Run(*inet, "get /users/tarnwardens/qxg/new.txt keep.txt").state, 11);
        QVERIFY(inet->ResponseInfo().contains("read-only"));
        modSkiff::SetReadOnly(env().localPath("keep.txt"), false, true);
        QCOMPARE(env().readLocal("keep.txt"), QByteArray("precious"));

        // A download that stalls half way ends in an error within the
        // time-out (libcurl judges the speed over the last five seconds, so
        // the bytes that did come count for a while) and leaves nothing
        // behind either.
        site().writeSiteFile("qxg/slow.bin", QByteArray(100000, 's'));
        site().stall("slow.bin");
        Recorder recorder(*inet);
        inet->Execute("get /users/tarnwardens/qxg/slow.bin keep.txt");
        QTRY_COMPARE_WITH_TIMEOUT(recorder.completions.size(), 1, (2 + 6 + 5) * 1000);
        QCOMPARE(recorder.completions.first().state, 11);
        QVERIFY2(inet->ResponseInfo().contains("stalled"), qPrintable(inet->ResponseInfo()));
        QCOMPARE(env().readLocal("keep.txt"), QByteArray("precious"));
        QCOMPARE(QDir(env().localFolder()).entryList(QDir::Files), before);
    }

    void queuedCommandsRunInOrderEachWithItsOwnResponse()
    {
        site().writeSiteFile("qxg/one.txt", "1");
        site().writeSiteFile("qxg/two.txt", "2");
        auto inet = SiteComponent();
        Recorder recorder(*inet);
        QSignalSpy idle(inet.get(), &Inet::Idle);
        for (const char* command :
             {"cd /users/tarnwardens/qxg", "ls one.txt", "ls two.txt", "ls ghost.txt"})
            inet->Execute(QString::fromLatin1(command));
        QVERIFY(inet->StillExecuting());
        Wait::UntilIdle(*inet);
        QVERIFY(!inet->StillExecuting());
        QCOMPARE(idle.count(), 1);
        QCOMPARE(recorder.completions.size(), 4);
        for (const Completion& completion : recorder.completions)
            QCOMPARE(completion.state, 12);
        QCOMPARE(recorder.completions.at(0).response, QString());
        // Only the name's presence counts: the listing's form is the server's.
        QVERIFY(recorder.completions.at(1).response.contains("one.txt"));
        QVERIFY(!recorder.completions.at(1).response.contains("two.txt"));
        QVERIFY(recorder.completions.at(2).response.contains("two.txt"));
        QCOMPARE(recorder.completions.at(3).response, QString());
        // The captions follow the connection and each request.
        const QList<int> firstCommand = recorder.states.mid(0, recorder.states.indexOf(12));
        for (int state : {icHostResolved, icConnecting, icConnected, icRequesting, icRequestSent,
                          icResponseReceived})
            QVERIFY2(firstCommand.contains(state), qPrintable(QString::number(state)));
    }

    void getChunkHandsOutTheLastResponseInPieces()
    {
        for (int i = 0; i < 30; ++i)
            site().writeSiteFile(QString::fromUtf8("chunks/f\u00e9%1.txt").arg(i), "x");
        auto inet = SiteComponent();
        const QString whole = Run(*inet, "LS /users/tarnwardens/chunks").response;
        QVERIFY(whole.size() > 200);
        // The recorder took the text; the whole of it and its bytes are still there.
        QCOMPARE(inet->GetChunkText(1024), QString());
        QCOMPARE(inet->LastResponse(), whole);
        QByteArray bytes;
        for (QByteArray part = inet->GetChunk(7, icByteArray).toByteArray(); !part.isEmpty();
             part = inet->GetChunk(7, icByteArray).toByteArray()) {
            QVERIFY(part.size() <= 7);
            bytes += part;
        }
        QCOMPARE(bytes, whole.toUtf8());
    }

    void invalidCommandsAreRefusedAtOnce()
    {
        auto inet = SiteComponent();
        QVERIFY_THROWS_EXCEPTION(SkiffError, inet->Execute(QString()));
        QVERIFY_THROWS_EXCEPTION(SkiffError, inet->Execute("delete a\r\nDELE b"));
        QVERIFY(!inet->StillExecuting());
        QCOMPARE(site().ftpLog(), QStringList());
    }

    void unreachableServersEndInErrorWhileEventsGoOn_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("nobody listening") << false;
        QTest::newRow("accepts and never answers") << true;
    }

    void unreachableServersEndInErrorWhileEventsGoOn()
    {
        QFETCH(bool, listening);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const int port = silent.serverPort();
        if (!listening)
            silent.close();
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);

        auto inet = SiteComponent();
        inet->RemotePort = port;
        Recorder recorder(*inet);
        inet->Execute("ls a.txt");
        // The bound: the time-out of 2 seconds and some slack for a busy machine.
        QVERIFY(Wait::UntilIdleAtMost(*inet, (2 + 5) * 1000));
        QCOMPARE(recorder.completions.value(0).state, 11);
        const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(port);
        QVERIFY2(inet->ResponseInfo().contains(endpoint), qPrintable(inet->ResponseInfo()));
        if (!listening) {
            QCOMPARE(inet->ResponseInfo(),
                     QStringLiteral("Could not connect to %1: Connection refused").arg(endpoint));
        } else {
            QVERIFY(ticks > 10); // the event loop kept running while we waited
            QCOMPARE(recorder.completions.value(0).response, inet->ResponseInfo());
            // Which of libcurl's clocks runs out first on a busy machine varies.
            const QString silent = QStringLiteral("The server at %1 did not answer").arg(endpoint);
            QVERIFY2(inet->ResponseInfo().startsWith(silent), qPrintable(inet->ResponseInfo()));
        }
    }

    void httpReturnsPagesAndErrorPagesAsTheyAre()
    {
        const QByteArray utf8 =
            QString::fromUtf8("Caf\u00e9 \u20ac5\r\n<b>na\u00efve</b>").toUtf8();
        const QByteArray windows1252("Caf\xe9 \x80"
                                     "5\r\nna\xefve \x93quoted\x94",
                                     28);
        site().writeSiteFile("web/utf8 page.html", utf8);
        site().writeSiteFile("web/old.txt", windows1252);
        const QString base = SiteConfig::HttpBase() + "web/";
        auto inet = SiteComponent();

        for (const QByteArray& bytes : {utf8, windows1252}) {
            const QString name = bytes == utf8 ? "utf8 page.html" : "old.txt";
            const QString text = inet->OpenURLText(base + name);
            QVERIFY(text.startsWith(QString::fromUtf8("Caf\u00e9 ")));
            QCOMPARE(SiteText::Encode(text, SiteText::Detect(bytes)), bytes);
            QCOMPARE(inet->OpenURLBytes(base + name), bytes);
        }
        QVERIFY(inet->OpenURLText(base + "missing.html").contains("Not Found"));
        inet->OpenURLBytes(base + "old.txt?version=2");
        QVERIFY(site().httpLog().contains("GET /tarnwardens/web/old.txt?version=2"));
    }

    void httpFailuresThrowWithinTheBound()
    {
        auto inet = SiteComponent();
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // Dropped with the component: it must not fire into a later test.
        QTimer::singleShot((2 + 5) * 1000, inet.get(), &Inet::Cancel);
        const QString stalled = ErrorOf(
            [&] { inet->OpenURLText(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort())); });
        QVERIFY2(stalled.contains("stalled"), qPrintable(stalled));

        // A page cut off half way is an error, not a shorter page.
        QTcpServer breaking;
        QVERIFY(breaking.listen(QHostAddress::LocalHost));
        connect(&breaking, &QTcpServer::newConnection, [&] {
            QTcpSocket* client = breaking.nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, [client] {
                client->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly this");
                client->disconnectFromHost();
            });
        });
        const QString broken = ErrorOf(
            [&] { inet->OpenURLText(QStringLiteral("http://127.0.0.1:%1/x").arg(breaking.serverPort())); });
        QVERIFY2(broken.startsWith(
                     QStringLiteral("The connection to 127.0.0.1:%1 broke off").arg(breaking.serverPort())),
                 qPrintable(broken));
    }

    // The login's address carries the member's password in its query: a
    // message naming the address masks the query's values, and neither that
    // password nor the FTP account's reaches standard error.
    void passwordsNeverShowNorGoToStandardError()
    {
        StandardErrorCapture standardError;
        auto inet = SiteComponent();
        QCOMPARE(Run(*inet, "ls nothing.txt").state, int(icResponseCompleted));
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QTimer::singleShot(200, inet.get(), &Inet::Cancel);
        const QString file = QStringLiteral("http://127.0.0.1:%1/qxg/_files.dat?").arg(silent.serverPort());
        QCOMPARE(ErrorOf([&] { inet->OpenURLBytes(file + "username=Ann&password=heron"); }),
                 "The download of " + file + "username=***&password=*** was cancelled.");
        const QByteArray written = standardError.written();
        QVERIFY2(!written.contains("heron") &&
                     !written.contains(SiteConfig::FtpPassword().toUtf8()),
                 written.constData());
    }

    // Downloads, uploads and folder listings are transfers with their
    // bytes to the last one; a name lookup is none. HTTP knows the whole
    // size from the server's header.
    void everyTransferReportsItsBytesAndEnds()
    {
        const QByteArray big(300000, 'b');
        site().writeSiteFile("qxg/big.bin", big);
        env().writeLocal("up.bin", QByteArray(70000, 'u'));
        auto inet = SiteComponent();
        TransferRecorder recorder(*inet);

        QCOMPARE(Run(*inet, "cd /users/tarnwardens/qxg").state, int(icResponseCompleted));
        QCOMPARE(Run(*inet, "ls big.bin").state, int(icResponseCompleted));
        QCOMPARE(Run(*inet, "get big.bin big.bin").state, int(icResponseCompleted));
        QCOMPARE(Run(*inet, "send up.bin up.bin").state, int(icResponseCompleted));
        QCOMPARE(Run(*inet, "LS /users/tarnwardens/qxg/").state, int(icResponseCompleted));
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
        site().writeSiteFile("qxg/slow.bin", QByteArray(100000, 's'));
        site().writeSiteFile("qxg/one.txt", "one");
        site().stall("slow.bin");
        env().writeLocal("slow.bin", "mine");
        auto inet = SiteComponent();
        QCOMPARE(Run(*inet, "cd /users/tarnwardens/qxg").state, int(icResponseCompleted));
        TransferRecorder recorder(*inet);
        const auto cancelOnData = [&] {
            return connect(inet.get(), &Inet::TransferProgress, inet.get(), [&](qint64 done) {
                if (done > 0)
                    inet->Cancel();
            });
        };
        auto cancelling = cancelOnData();
        Run(*inet, "get slow.bin slow.bin");
        QCOMPARE(recorder.events.last(), QStringLiteral("end"));
        QVERIFY(inet->LastCommandFailed() && inet->LastCommandLostTheServer());
        QCOMPARE(inet->ResponseInfo(), QStringLiteral("The transfer was cancelled."));
        QCOMPARE(inet->LastResponse(), QString());
        QCOMPARE(env().readLocal("slow.bin"), QByteArray("mine"));

        disconnect(cancelling);
        QCOMPARE(Run(*inet, "get one.txt one.txt").state, int(icResponseCompleted));
        QCOMPARE(env().readLocal("one.txt"), QByteArray("one"));

        cancelOnData();
        QVERIFY(ErrorOf([&] { inet->OpenURLBytes(SiteConfig::HttpBase() + "qxg/slow.bin"); })
                    .contains("cancelled"));
    }

    // Rows: InetTransfer kind, name, samples "ms:done:total" or "end" (the
    // meter starts at 0 ms), the moment read, then caption | amount | percent.
    void whatTheStripReadsOut_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("samples");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("expected");
        const int down = itDownload;
        QTest::newRow("whole size known") << down << "/tarnwardens/news/a.html" << "1000:524288:2097152"
                                          << qint64(1000) << "Downloading a.html|512.0 KB of 2.0 MB - 512.0 KB/s|25";
        QTest::newRow("no whole size") << down << "notes.txt" << "500:1500:-1" << qint64(500)
                                       << "Downloading notes.txt|1.5 KB - 2.9 KB/s|-1";
        // A server that names less than it sends has no whole size.
        QTest::newRow("size understated") << down << "x.bin" << "1000:3000:1000" << qint64(1000)
                                          << "Downloading x.bin|2.9 KB - 2.9 KB/s|-1";
        // The speed is that of the last seconds: a transfer that stopped is
        // seen to, reports or not.
        QTest::newRow("stalled") << int(itUpload) << "/users/tarnwardens/news/b.html"
                                 << "1000:300000:600000 2000:300000:600000 6000:300000:600000"
                                 << qint64(6000) << "Sending b.html|293.0 KB of 585.9 KB - 0 bytes/s|50";
        QTest::newRow("stalled without reports") << down << "c.bin" << "1000:100000:-1" << qint64(10000)
                                                 << "Downloading c.bin|97.7 KB - 9.8 KB/s|-1";
        QTest::newRow("listing") << int(itListing) << "/users/tarnwardens/news/" << "" << qint64(0)
                                 << "Listing news/|0 bytes - 0 bytes/s|-1";
        // An empty file is not done before its transfer ends.
        QTest::newRow("empty file under way") << down << "e.txt" << "1000:0:0" << qint64(1000)
                                              << "Downloading e.txt|0 bytes - 0 bytes/s|-1";
        QTest::newRow("empty file ended") << down << "e.txt" << "1000:0:0 end" << qint64(1000)
                                          << "Downloading e.txt|0 bytes - 0 bytes/s|100";
        QTest::newRow("one byte") << down << "d" << "1000:1:1" << qint64(1000)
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
            if (sample == "end") {
                meter.Finish();
                continue;
            }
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
        site().writeSiteFile("news/a.html", QByteArray(2048, 'a'));
        auto inet = SiteComponent();
        TransferLog log;
        inet->Log = &log;
        QString toFile = modSkiff::kSaveToFile;
        QVERIFY(modSkiff::DownloadWebFile(*inet, "news/a.html", toFile));
        QVERIFY(modSkiff::UploadWebFile(*inet, "news/a.html"));
        QVERIFY(modSkiff::DeleteWebFile(*inet, "news/a.html"));
        services().answer(vbOK);
        QVERIFY(!modSkiff::DownloadWebFile(*inet, "news/a.html", toFile));
        site().refuse("a.html");
        services().answer(vbOK);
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

    // Server mode and policy: whether the login and a page get through, and
    // what the member reads when they do not. A refusal under require comes
    // before the password.
    void tlsPolicyMeetsServerMode_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("policy");
        QTest::addColumn<QString>("failure");
        QTest::newRow("requiring server, require") << "require" << "require" << "";
        QTest::newRow("requiring server, auto") << "require" << "auto" << "";
        QTest::newRow("requiring server, off") << "require" << "off"
                                                << "requires an encrypted connection";
        QTest::newRow("plain server, auto") << "off" << "auto" << "";
        QTest::newRow("plain server, require") << "off" << "require"
                                                << "does not offer an encrypted connection";
    }
    void tlsPolicyMeetsServerMode()
    {
        QFETCH(QString, server);
        QFETCH(QString, policy);
        QFETCH(QString, failure);
        site().writeSiteFile("web/page.txt", "page");
        site().useTls(server);
        qputenv("SKIFF_TLS", policy.toLatin1());
        auto inet = SiteComponent();
        const Completion listed = Run(*inet, "ls /users/tarnwardens/web/page.txt");
        QCOMPARE(listed.state, failure.isEmpty() ? int(icResponseCompleted) : int(icError));
        QVERIFY2(inet->ResponseInfo().contains(failure), qPrintable(inet->ResponseInfo()));
        QCOMPARE(site().ftpCommands("AUTH").isEmpty(), policy == "off");
        if (policy == "require")
            QCOMPARE(site().ftpCommands("PASS").isEmpty(), !failure.isEmpty());
        if (server == "require" && policy == "off")
            return; // the page: a plain request to a server that requires TLS is hung up on
        try {
            QCOMPARE(inet->OpenURLBytes(SiteConfig::HttpBase() + "web/page.txt"), "page");
            QVERIFY(failure.isEmpty());
        } catch (const SkiffError& error) {
            QVERIFY2(error.description().contains(failure) && !failure.isEmpty(),
                     qPrintable(error.description()));
        }
    }

    // Every connection after the first (which may resume one of an earlier
    // test) resumes its TLS session: data connections, uploads among them
    // (they never read the fresh ticket the server sends), the reconnects
    // after QUIT, another window's login and the next page over HTTPS; and
    // a download arrives whole.
    void laterConnectionsResumeTheTlsSession()
    {
        QByteArray bytes(300000, 'x');
        site().writeSiteFile("web/big.bin", bytes);
        env().writeLocal("up.txt", "up");
        auto inet = SiteComponent();
        for (const char* command : {"GET /users/tarnwardens/web/big.bin big.bin",
                                    "send up.txt /users/tarnwardens/web/up.txt", "quit",
                                    "send up.txt /users/tarnwardens/web/up2.txt", "quit",
                                    "GET /users/tarnwardens/web/big.bin big2.bin"})
            QVERIFY2(Run(*inet, command).state != icError, command);
        QCOMPARE(ReadFileBytes(env().localPath("big2.bin")), bytes);
        QCOMPARE(Run(*SiteComponent(), "GET /users/tarnwardens/web/big.bin big3.bin").state,
                 int(icResponseCompleted));
        for (int page = 0; page < 2; ++page)
            QCOMPARE(inet->OpenURLBytes(SiteConfig::HttpBase() + "web/big.bin"), bytes);
        const QStringList handshakes = site().tlsHandshakes();
        const QStringList ftp = handshakes.filter(QRegularExpression("^(control|data) "));
        const QStringList pages = handshakes.filter(QRegularExpression("^http "));
        QCOMPARE(ftp.filter("control").size(), 4);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(ftp.mid(1).filter("full") + pages.mid(1).filter("full"), QStringList());
    }

    // Under auto a host once seen with TLS is never spoken to plain again.
    void autoRefusesAHostThatDroppedTls()
    {
        qputenv("SKIFF_TLS", "auto");
        site().useTls("offer");
        QCOMPARE(Run(*SiteComponent(), "ls /users/tarnwardens").state, int(icResponseCompleted));
        site().useTls("off");
        site().clearLog();
        auto inet = SiteComponent();
        QCOMPARE(Run(*inet, "ls /users/tarnwardens").state, int(icError));
        QVERIFY2(inet->ResponseInfo().contains("no longer encrypted and may be intercepted"),
                 qPrintable(inet->ResponseInfo()));
        QVERIFY(site().ftpCommands("USER").isEmpty());
    }

    // Certificates nothing vouches for: named in a member's words; an
    // untrusted one is asked about once, Cancel sends nothing, Trust pins it,
    // and a different one later is refused.
    void certificatesAreCheckedOrExplicitlyTrusted_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");
        QTest::newRow("expired") << "expired" << "has expired";
        QTest::newRow("wrong name") << "wrongname" << "made out for another name";
        QTest::newRow("untrusted") << "untrusted" << "no authority this computer trusts";
    }
    void certificatesAreCheckedOrExplicitlyTrusted()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        site().serveCertificate(kind);
        QStringList questions;
        bool trust = false;
        SetTrustQuestion([&](const QString& question) {
            questions << question;
            return trust;
        });
        auto inet = SiteComponent();
        QCOMPARE(Run(*inet, "ls /users/tarnwardens").state, int(icError));
        QVERIFY2(inet->ResponseInfo().contains(failure), qPrintable(inet->ResponseInfo()));
        QVERIFY(site().ftpCommands("USER").isEmpty());
        QCOMPARE(questions.size(), kind == "untrusted" ? 1 : 0);
        if (kind != "untrusted")
            return;
        QVERIFY(questions.first().contains("SHA-256 fingerprint: "));
        QVERIFY(questions.first().contains("Tarn Wardens site (untrusted)"));
        trust = true;
        QCOMPARE(Run(*inet, "ls /users/tarnwardens").state, int(icResponseCompleted));
        QCOMPARE(Run(*SiteComponent(), "ls /users/tarnwardens").state, int(icResponseCompleted));
        QCOMPARE(questions.size(), 2); // remembered after the one Trust
        site().serveCertificate("changed");
        site().clearLog();
        inet = SiteComponent();
        QCOMPARE(Run(*inet, "ls /users/tarnwardens").state, int(icError));
        QVERIFY2(inet->ResponseInfo().contains("has changed"), qPrintable(inet->ResponseInfo()));
        QVERIFY(site().ftpCommands("USER").isEmpty());
        QCOMPARE(questions.size(), 2); // members other than administrators are not asked
    }
};

QTEST_GUILESS_MAIN(TestInet)
#include "tst_inet.moc"
