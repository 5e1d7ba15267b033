/*
 * Runs a Qt dialog's screen reading end to end on a private X server: symbols are drawn in label
 * windows, the screen is grabbed, and the decoded text, loaded picture and window position are
 * checked. main starts the server, then the window manager, then the application, and takes them
 * down in reverse. The fixture skips when the server's display string is empty. Each test first
 * arms a timer that will play the user's mouse or keys, then triggers the read, because the
 * results are checked as soon as that call returns.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/glyphor_dlg.h"
#include "app/qt/glyphor_window.h"
#include "app/qt/qt_dialog_host.h"
#include "app/qt/region_selector.h"
#include "image/symbol_image.h"
#include "support/raster_of_image.h"
#include "symbology/decode_messages.h"
#include "text/charset_conversion.h"

// Spawned children get this environment as it stands at the time of the spawn, so DISPLAY has to
// be set before the window manager starts.
extern char** environ;

namespace glyphor {
namespace {

// A screen grab needs a real X server: the test starts its own Xvfb and skips without one.
struct XServer {
    // A value of -1 means there is no child to signal or wait for; stop() relies on this.
    pid_t pid = -1;
    // Stays empty until a server has answered. start() stops trying numbers once it is set, and
    // the fixture and main read it as the sign that a server is up.
    std::string display;
    // Holds the reason of the last failed attempt. It is not cleared by a later success, so it
    // means something only while display is empty.
    std::string failure;

    // A display named on the command line is taken through its lock file, so that servers
    // started at the same moment (other tests, other builds) never share one; a taken display
    // makes Xvfb end at once, and the next number is tried.
    void start() {
        // Process id 1234 gives 1234 % 400 = 34, so the search starts at display 134 and tries up
        // to 153. Processes with different ids mostly begin at different numbers.
        const int first = 100 + static_cast<int>(getpid() % 400);
        for (int n = first; n < first + 20 && display.empty(); ++n) {
            startOnce(n);
        }
    }
    // The display is ours once its lock file names our server and its socket answers.
    bool ready(int number) const {
        char buffer[32] = {};
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        const int fd = open(lock.c_str(), O_RDONLY);
        if (fd < 0) {
            return false;
        }
        // One byte is held back so that the zero-filled buffer stays terminated for atol, which
        // also skips the blanks that pad the process id in the lock file.
        const ssize_t n = read(fd, buffer, sizeof buffer - 1);
        close(fd);
        if (n <= 0 || std::atol(buffer) != pid) {
            return false;
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", number);
        const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
        // The lock file can exist before the server accepts clients, so a matching process id
        // alone is not enough.
        const bool answers =
            connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(socketFd);
        return answers;
    }
    // Makes one attempt on one display number. On success pid and display are both set; on failure
    // pid is -1, display stays empty and failure gives the reason, so start() can go on to the
    // next number.
    void startOnce(int number) {
        // The screen size here is what the tests expect of a whole-screen read, and their window
        // positions and drags must fit in it.
        std::vector<std::string> args = {
            "Xvfb", ":" + std::to_string(number), "-screen", "0", "1024x768x24", "-br", "-nolisten",
            "tcp"};
        // These pointers lead into the strings of args, which must not change or go away before
        // the spawn. The closing null pointer marks the end of the list.
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid = -1;
            failure = "Xvfb is not installed";
            return;
        }
        // A taken display makes Xvfb end at once.
        for (int waited = 0; waited < 20000; waited += 10) {
            // With WNOHANG the result is 0 while the child still runs. Any other result means it
            // has been reaped or cannot be waited for, so pid is reset and stop() will not signal
            // a number that may belong to another process.
            if (waitpid(pid, nullptr, WNOHANG) != 0) {
                pid = -1;
                failure = "Xvfb found no free display";
                return;
            }
            if (ready(number)) {
                display = ":" + std::to_string(number);
                return;
            }
            usleep(10000);
        }
        failure = "Xvfb did not start";
        stop();
    }
    // Waits for the child to end after the signal, so no zombie is left. A second call does
    // nothing, since pid is then -1.
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
};

XServer xserver;

// A window manager on that server, as users have one: it places windows and frames them.
struct WindowManager {
    // Stays -1 when openbox could not be spawned or no server came up; the placement test skips on
    // that.
    pid_t pid = -1;

    // Returns without waiting for openbox to be ready, so a test that needs frames has to wait for
    // them itself. DISPLAY must already name the test's server.
    void start() {
        char name[] = "openbox";
        char option[] = "--sm-disable";
        char* argv[] = {name, option, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid, "openbox", &actions, nullptr, argv, environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
};

WindowManager windowManager;

// Lets the X server map and paint what was shown.
void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// Plays the user on the frozen screen once it is up.
void onFrozenScreen(std::function<void(RegionSelector&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* selector = qobject_cast<RegionSelector*>(widget);
            if (selector != nullptr && selector->isVisible()) {
                // Stopped before acting, so a later tick cannot play the user twice. The timer is
                // deleted later because its own slot is still running here.
                timer->stop();
                timer->deleteLater();
                act(*selector);
                return;
            }
        }
    });
    timer->start();
}

// A drag of the left button from one point to another; to the same point it is a click.
void drag(RegionSelector& selector, QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, from, selector.mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&selector, &press);
    QMouseEvent move(QEvent::MouseMove, to, selector.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&selector, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, selector.mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&selector, &release);
}

// Press and release lie one pixel apart, and the tests expect this to count as a click that takes
// the whole screen, not as a rectangle one pixel wide.
void clickWholeScreen() {
    onFrozenScreen([](RegionSelector& s) { drag(s, QPoint(500, 400), QPoint(501, 400)); });
}

QImage pictureOf(const Raster& symbol) {
    QImage picture(symbol.width(), symbol.height(), QImage::Format_RGB32);
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            // The top byte of an RGB32 pixel is kept at 0xFF, so a white 0x00FFFFFF is stored as
            // 0xFFFFFFFF.
            picture.setPixel(x, y, 0xFF000000u | symbol.pixel(x, y));
        }
    }
    return picture;
}

class ScreenReadTest : public ::testing::Test {
  protected:
    // A skip here also skips the test body. Message boxes are recorded as "caption: text" in UTF-8
    // and answered with OK at once, so none can block the run.
    void SetUp() override {
        if (xserver.display.empty()) {
            GTEST_SKIP() << "no X server for a screen grab: " << xserver.failure;
        }
        host.messageBoxRunner = [this](const std::string& text, const std::string& caption,
                                       unsigned) {
            messages.push_back(AnsiToUtf8(caption) + ": " + AnsiToUtf8(text));
            return kIdOk;
        };
        host.Attach(dlg);
        window().move(0, 0);
        window().show();
        settle();
    }

    GlyphorWindow& window() { return host.window(); }
    // Goes through the context menu as a user would, matching the label exactly, with its
    // accelerator. If no entry matches, the failure is recorded but the calling test runs on.
    void readScreen() {
        for (QAction* action : window().contextMenu()->actions()) {
            if (action->text() == QString::fromUtf8("从屏幕读取(&S)")) {
                action->trigger();
                return;
            }
        }
        FAIL() << "no screen reading in the context menu";
    }

    // Declared before dlg, which takes a reference to it on construction and is destroyed first.
    QtDialogHost host;
    CGlyphorDlg dlg{host};
    std::vector<std::string> messages;
};

TEST_F(ScreenReadTest, FindsTheSymbolInAnotherWindowUnderTheDialog) {
    window().textEdit()->setPlainText(QString::fromUtf8("屏幕上的 Glyphor"));
    const Raster symbol =
        makeOutputImage(test::rasterOf(dlg.m_symbolBitmap), 4 * dlg.m_symbolBitmap.width());
    QImage picture(symbol.width(), symbol.height(), QImage::Format_RGB32);
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            picture.setPixel(x, y, 0xFF000000u | symbol.pixel(x, y));
        }
    }
    QLabel other;
    other.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    other.setPixmap(QPixmap::fromImage(picture));
    other.setGeometry(80, 60, picture.width(), picture.height());
    other.show();
    // The picture is already copied into the label, so this changes the dialog's text alone. The
    // check after the read can then pass only if the text came from the screen.
    window().textEdit()->setPlainText("covered");
    window().raise();  // the dialog lies over the symbol until it hides itself
    settle();

    clickWholeScreen();
    readScreen();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window().textEdit()->toPlainText(), QString::fromUtf8("屏幕上的 Glyphor"));
    EXPECT_EQ(dlg.m_bLoadedImage, 1);
    // The screen is the loaded picture, all of it.
    EXPECT_EQ(dlg.m_symbolBitmap.width(), 1024);
    EXPECT_EQ(dlg.m_symbolBitmap.height(), 768);
    EXPECT_TRUE(window().isVisible());
}

// Hidden for the read and shown again, the window comes back where the window manager had put
// it, the first time as every other. This window is placed by the window manager alone.
TEST_F(ScreenReadTest, WindowStaysWhereItWas) {
    if (windowManager.pid < 0) {
        GTEST_SKIP() << "openbox is not installed";
    }
    // The fixture's window was moved by SetUp to a fixed place; this test needs one that was never
    // moved by the program.
    window().hide();
    QtDialogHost placedHost;
    CGlyphorDlg placedDlg{placedHost};
    placedHost.messageBoxRunner = [](const std::string&, const std::string&, unsigned) {
        return kIdOk;
    };
    placedHost.Attach(placedDlg);
    GlyphorWindow& w = placedHost.window();
    w.show();
    // Frame and content geometry are equal until the window manager has added its frame. Each
    // settle() takes about 200 ms, hence the step, which bounds the wait at about 5 seconds.
    for (int waited = 0; waited < 5000 && w.frameGeometry() == w.geometry(); waited += 200) {
        settle();
    }
    if (w.frameGeometry() == w.geometry()) {
        GTEST_SKIP() << "the window manager does not frame the window";
    }
    settle();
    // Taken after one more settle(), so that a late move by the window manager does not count as a
    // shift caused by the read.
    const QPoint placed = w.pos();
    // Two rounds, because the first hide and show may behave differently from later ones.
    for (int read = 0; read < 2; ++read) {
        clickWholeScreen();
        placedDlg.OnSysCommand(CGlyphorDlg::kIdmReadScreen);
        settle();
        EXPECT_EQ(w.pos(), placed) << "read " << read;
    }
}

// The user drags a rectangle on the frozen screen: the symbol in it loads and the rectangle is
// the picture; over two symbols the user chooses; Escape reads nothing.
TEST_F(ScreenReadTest, RegionReadLoadsTheMarkedRectangle) {
    // Uses the dialog itself to make the symbol for a text, then shows a copy of it in a frameless
    // window. The caller must keep the returned pointer, as the window leaves the screen when the
    // label is destroyed.
    auto symbolWindow = [this](const char* text, QPoint at) {
        window().textEdit()->setPlainText(QString::fromUtf8(text));
        auto label = std::make_unique<QLabel>();
        label->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        const QImage picture = pictureOf(
            makeOutputImage(test::rasterOf(dlg.m_symbolBitmap), 4 * dlg.m_symbolBitmap.width()));
        label->setPixmap(QPixmap::fromImage(picture));
        label->setGeometry(QRect(at, picture.size()));
        label->show();
        return label;
    };
    const auto first = symbolWindow("第一个", QPoint(40, 40));
    const auto second = symbolWindow("SECOND", QPoint(560, 380));
    window().move(300, 40);
    // A text that is in neither symbol, so an unchanged dialog can be told from a successful read.
    window().textEdit()->setPlainText("typed");
    settle();

    onFrozenScreen([](RegionSelector& s) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&s, &escape);
    });
    readScreen();
    EXPECT_EQ(window().textEdit()->toPlainText(), "typed");
    EXPECT_TRUE(window().isVisible());

    // Dragged from bottom right to top left, so the corners have to be put in order. The size is
    // 900 - 540 = 360 by 740 - 360 = 380, and the second window's corner at (560, 380) lies 20
    // pixels inside.
    onFrozenScreen([](RegionSelector& s) { drag(s, QPoint(900, 740), QPoint(540, 360)); });
    readScreen();
    // The list is not cleared in between, so this covers the cancelled read as well.
    ASSERT_TRUE(messages.empty());
    EXPECT_EQ(window().textEdit()->toPlainText(), "SECOND");
    EXPECT_EQ(dlg.m_symbolBitmap.width(), 360);
    EXPECT_EQ(dlg.m_symbolBitmap.height(), 380);

    std::vector<std::string> offered;
    // Set just for the last drag, whose rectangle reaches over both windows. Returning 0 picks the
    // first entry, so the first symbol's text must end up in the dialog.
    host.itemChooser = [&offered](const std::string&, const std::vector<std::string>& items) {
        offered = items;
        return 0;
    };
    onFrozenScreen([](RegionSelector& s) { drag(s, QPoint(10, 10), QPoint(1000, 760)); });
    readScreen();
    EXPECT_EQ(offered, (std::vector<std::string>{"第一个", "SECOND"}));
    EXPECT_EQ(window().textEdit()->toPlainText(), QString::fromUtf8("第一个"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ScreenReadTest, EmptyScreenFailsAsALoadWithoutASymbol) {
    window().textEdit()->setPlainText("kept");
    // A copy of the symbol for "kept", compared after the failed read to show that the picture was
    // left alone along with the text.
    const Raster before = test::rasterOf(dlg.m_symbolBitmap);
    clickWholeScreen();
    readScreen();
    // Comparing the whole list also proves that exactly one message box appeared.
    EXPECT_EQ(messages,
              std::vector<std::string>{std::string("Glyphor v1.0: ") + kFinderCountMessage});
    EXPECT_EQ(window().textEdit()->toPlainText(), "kept");
    EXPECT_EQ(dlg.m_bLoadedImage, 0);
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap), before);
    EXPECT_TRUE(window().isVisible());
}

}  // namespace
}  // namespace glyphor

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no X server.
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    if (!listing) {
        glyphor::xserver.start();
    }
    // The platform and display are read when QApplication is constructed, so they must be set
    // before that. Without a server the offscreen platform lets the run go on, and the fixture
    // then skips each test.
    if (!glyphor::xserver.display.empty()) {
        qputenv("DISPLAY", QByteArray::fromStdString(glyphor::xserver.display));
        qputenv("QT_QPA_PLATFORM", "xcb");
        glyphor::windowManager.start();
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    // Kept settings go to a folder of the run's own, never the user's.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    {
        // The block ends the application's life before the server is stopped; Qt would otherwise
        // lose its X connection while still running.
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    glyphor::windowManager.stop();
    glyphor::xserver.stop();
    return result;
}
