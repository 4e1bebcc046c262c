// Long reads through a slow server: after half a second a busy window names what is read,
// the windows are repainted while the read goes on, and the read gives what it gives
// without the window. A read that ends sooner shows nothing.
#include "unit/JobEdits.h"
#include "unit/ServerJobFixture.h"

#include "base/ui/ReadProgressDialog.h"
#include "jobeditor/JobFingerprint.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QTest>
#include <QWidget>

namespace {

constexpr int largeJob = 7000;

// Counts the paint events of a window and what the busy window showed while it was up.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget& window) { window.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The planner's window, and the busy window over it while a read is shown.
struct Watched
{
    QWidget window;
    ReadProgressDialog progress{&window};
    int paintsDuringRead = 0;
};

} // namespace

class LongReadProgress : public ServerJobTest
{
protected:

    // The demo station with a job of 60 bolts x 3 stages on the server, reached through the
    // proxy with `delayMs` each way.
    void openThroughProxy(int delayMs)
    {
        // The job is made in the file before the server gets it.
        const QString path = copyOf(QStringLiteral("demo.fdb"), QStringLiteral("slow.fdb"));
        ASSERT_TRUE(open(path));
        createLargeJob(db->taGraficInterface(), largeJob, 60);
        db->taGraficInterface().commitRetaining();
        db->closeConnection();
        ASSERT_TRUE(FirebirdServer::giveToServer(path));
        proxy = std::make_unique<DelayProxy>(server->port(), delayMs);
        ASSERT_TRUE(proxy->failure().isEmpty()) << proxy->failure().toStdString();
        db->setDatabaseName(proxy->databaseName(path));
        db->OpenDatabase();
        ASSERT_TRUE(db->isConnected()) << prompt.texts().join('|').toStdString();
        prompt.clear();
    }

    // Loads the job while `watched` looks on; answers the job's fingerprint and how long it took.
    QByteArray loadWatched(Watched& watched, qint64& elapsedMs)
    {
        watched.window.resize(300, 200);
        watched.window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&watched.window));
        PaintCounter counter(watched.window);
        // Asks for a repaint that only an event loop running during the read can carry out.
        watched.window.update();
        QElapsedTimer timer;
        timer.start();
        load(largeJob);
        elapsedMs = timer.elapsed();
        watched.paintsDuringRead = counter.paints;
        const QByteArray fingerprint = jobFingerprint(*model);
        model->CloseJob(2);
        return fingerprint;
    }

};

TEST_F(LongReadProgress, ASlowJobReadShowsTheBusyWindowRepaintsAndReadsTheSameJob)
{
    // A job opens in a few exchanges: on a slow network (300 ms each) its rows arrive after
    // the busy window's delay.
    ASSERT_NO_FATAL_FAILURE(openThroughProxy(150));
    // The busy window's text, taken while it is up.
    QString shownText;
    bool visibleDuringRead = false;
    Watched watched;
    makeModel();
    QObject::connect(model.get(), &JobModel::jobLoaded, qApp, [&] {
        if (QProgressDialog* dialog = watched.progress.dialog()) {
            visibleDuringRead = dialog->isVisible();
            shownText = dialog->labelText();
        }
    });
    qint64 slowMs = 0;
    const QByteArray slow = loadWatched(watched, slowMs);
    ASSERT_GT(slowMs, LongRead::delayMs + 100) << "the read was not slow enough to show anything";
    EXPECT_EQ(watched.progress.shownCount(), 1);
    EXPECT_TRUE(visibleDuringRead);
    EXPECT_EQ(shownText, QStringLiteral("Reading the job …"));
    EXPECT_GT(watched.paintsDuringRead, 0) << "the window was not repainted during the read";
    // Gone once the read is over.
    EXPECT_EQ(watched.progress.dialog(), nullptr);
    EXPECT_TRUE(prompt.shown().isEmpty());

    // The same job read without anyone looking on.
    LongRead::setListener(nullptr);
    load(largeJob);
    const QByteArray plain = jobFingerprint(*model);
    model->CloseJob(2);
    EXPECT_EQ(slow, plain);
    EXPECT_EQ(watched.progress.shownCount(), 1);
}

// Without a server: the busy window waits half a second of ticks, and a read inside another
// one shows the outer read's text once.
TEST(LongReadWindow, AppearsOnlyAfterHalfASecondOnceForNestedReadsAndGoesAtTheEnd)
{
    QWidget window;
    window.show();
    ReadProgressDialog progress(&window);
    const auto tickFor = [](int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            LongRead::tick();
    };
    {
        const LongRead outer(QStringLiteral("outer"));
        tickFor(LongRead::delayMs - 200);
        EXPECT_EQ(progress.shownCount(), 0);
        {
            const LongRead inner(QStringLiteral("inner"));
            tickFor(300);
        }
        ASSERT_EQ(progress.shownCount(), 1);
        ASSERT_NE(progress.dialog(), nullptr);
        EXPECT_TRUE(progress.dialog()->isVisible());
        EXPECT_EQ(progress.dialog()->labelText(), QStringLiteral("outer"));
        tickFor(100);
        EXPECT_EQ(progress.shownCount(), 1);
    }
    EXPECT_EQ(progress.dialog(), nullptr);
    // Ticks outside a read show nothing.
    tickFor(LongRead::delayMs + 100);
    EXPECT_EQ(progress.shownCount(), 1);
    // A read that ends before the delay shows nothing.
    {
        const LongRead quick(QStringLiteral("quick"));
        tickFor(100);
    }
    EXPECT_EQ(progress.shownCount(), 1);
}
