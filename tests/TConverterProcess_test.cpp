/*
 * Runs small shell scripts in place of a plot converter and checks how TConverterProcess splits an
 * option string, finds the program, starts it, waits for it and reports its end. Each process test
 * writes its script into a temporary directory, calls Run with the fixture's pump, then compares
 * the reported outcome with the files the script left behind. Scripts are rewritten in place
 * between runs, so the order of steps inside a test matters. The last test uses a real hp2xx when
 * one is found on PATH and reads the size out of the PNG it writes.
 */
#include "platform/TConverterProcess.h"

#include "support/TRecordingUiServices.h"
#include "support/TTempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QStandardPaths>
#include <QtEndian>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

// A plot as a plotter-mode instrument sends it: a box with a circle in it, one HP-GL line.
const QByteArray kPlot = "IN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;PU500,500;CI300;SP0;\r\n";
const QString kDefaultOptions = QStringLiteral("-W 10000 -H 7200 -m png");
// Long enough for any converter of these tests; the limit's own test sets a short one.
constexpr int kTimeLimitMs = 20000;

// An empty list and no value are different results: blank text splits into zero words, while text
// with an unclosed quote cannot be split at all.
struct TSplitCase {
    const char16_t* fText;
    std::optional<QStringList> fWords;
};

TEST(TConverterProcessSplit, SplitsAsAShellDoesWithoutExpanding)
{
    // Inside double quotes a backslash is dropped before a quote, a backslash or a dollar sign,
    // but kept before other characters such as the d in the long case. Inside single quotes it is
    // always literal. Outside quotes it joins a blank to the word, vanishes together with a
    // following newline, and stays when it is the last character. Quoted and bare pieces that
    // touch form one word, and a pair of empty quotes still counts as a word.
    const TSplitCase cases[] = {
        {u"-W 10000 -H 7200 -m png", QStringList{"-W", "10000", "-H", "7200", "-m", "png"}},
        {u"", QStringList{}},
        {u" \t\n ", QStringList{}},
        {u"  a  b\tc\n", QStringList{"a", "b", "c"}},
        {u"'a b' c", QStringList{"a b", "c"}},
        {u"\"a b\"", QStringList{"a b"}},
        {u"a\\ b", QStringList{"a b"}},
        {u"'' \"\"", QStringList{"", ""}},
        {u"x\"a b\"'c d'y", QStringList{"xa bc dy"}},
        {u"$HOME ~ *.png `ls` $(ls) a;b a|b", QStringList{"$HOME", "~", "*.png", "`ls`", "$(ls)", "a;b", "a|b"}},
        {u"'a\\b \"c\"'", QStringList{"a\\b \"c\""}},
        {u"\"a\\\"b\\\\c\\d\\$e 'f'\"", QStringList{"a\"b\\c\\d$e 'f'"}},
        {u"\\'a\\\" \\\\", QStringList{"'a\"", "\\"}},
        {u"a\\", QStringList{"a\\"}},
        {u"a\\\nb \\\n c", QStringList{"ab", "c"}},
        {u"-o\"out file.png\"", QStringList{"-oout file.png"}},
        {u"'abc", std::nullopt},
        {u"a \"bc", std::nullopt},
        {u"\"a\\\"", std::nullopt},
    };
    for (const TSplitCase& c : cases) {
        const QString text = QString::fromUtf16(c.fText);
        EXPECT_EQ(TConverterProcess::SplitWords(text), c.fWords) << text.toStdString();
    }
}

class TConverterProcessTest : public TTempDirTest {
protected:
    void SetUp() override { ASSERT_TRUE(fDir.isValid()); }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void.
    QString MakeDir(const QString& name) const
    {
        EXPECT_TRUE(QDir(fDir.path()).mkpath(name));
        return Path(name);
    }

    // A shell script standing in for a converter.
    void WriteScript(const QString& path, const QByteArray& body) const
    {
        // Opening for writing truncates the file, so a test can give the same path a new body for
        // its next run.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        // Closed before it is run, since Linux refuses to execute a file that is still open for
        // writing.
        file.close();
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }

    // What the window does while it waits: pump its messages (here counted, with a hook).
    int fPumpCount = 0;
    std::function<void()> fOnPump;
    // Looks up fOnPump at each call, so a test can set its hook at any time before Run.
    const std::function<void()> fPump = [this] {
        ++fPumpCount;
        if (fOnPump)
            fOnPump();
    };
    // The run itself opens no box.
    TRecordingUiServices fUi;
    void TearDown() override { EXPECT_TRUE(fUi.fBoxes.empty()); }
};

TEST_F(TConverterProcessTest, LocatesBareNamesBesideTheProgramThenOnPath)
{
    const QString programDir = MakeDir("prog dir");
    const QString binDir = MakeDir("bin");
    WriteScript(binDir + "/conv", "exit 0\n");
    WriteScript(binDir + "/only-on-path", "exit 0\n");
    WriteScript(programDir + "/conv", "exit 0\n");
    ASSERT_TRUE(QDir(programDir).mkpath("sub"));
    WriteScript(programDir + "/sub/tool", "exit 0\n");
    // The same name is a directory beside the program and an executable on PATH, so the search has
    // to pass over the first and go on to the second.
    ASSERT_TRUE(QDir(programDir).mkpath("a-dir"));
    WriteScript(binDir + "/a-dir", "exit 0\n");

    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(binDir));
    // PATH belongs to the whole process, and later tests need the real one for their scripts'
    // tools and for hp2xx. The destructor puts it back however the test is left.
    struct TRestore {
        QByteArray fPath;
        ~TRestore() { qputenv("PATH", fPath); }
    } restore{oldPath};

    // The program's own copy wins over the one on PATH.
    EXPECT_EQ(TConverterProcess::Locate(programDir, "conv"), programDir + "/conv");
    // A trailing slash on the program directory must not end up doubled in the result.
    EXPECT_EQ(TConverterProcess::Locate(programDir + "/", "conv"), programDir + "/conv");
    EXPECT_EQ(TConverterProcess::Locate(programDir, "only-on-path"), binDir + "/only-on-path");
    // A directory beside the program is no converter.
    EXPECT_EQ(TConverterProcess::Locate(programDir, "a-dir"), binDir + "/a-dir");
    EXPECT_EQ(TConverterProcess::Locate(programDir, "missing"), QString());
    EXPECT_EQ(TConverterProcess::Locate(programDir, ""), QString());
    // A name with a path is taken in the program's directory only, also an absolute one.
    EXPECT_EQ(TConverterProcess::Locate(programDir, "sub/tool"), programDir + "/sub/tool");
    // A file called conv exists both beside the program and on PATH, but the directory part of the
    // name rules out falling back to either.
    EXPECT_EQ(TConverterProcess::Locate(programDir, "sub/conv"), QString());
    EXPECT_EQ(TConverterProcess::Locate(programDir, binDir + "/conv"), QString());
    EXPECT_EQ(TConverterProcess::Locate(programDir, "./only-on-path"), QString());
}

TEST_F(TConverterProcessTest, PassesEachWordAndThePlotPathAsOneArgumentAndPumpsWhileWaiting)
{
    const QString convDir = MakeDir("conv dir");
    const QString converter = convDir + "/my conv";
    const QString argsFile = Path("args.txt");
    const QString goFile = Path("go");
    // The converter waits until the test lets it go from inside the message pump, so it is still
    // running while the pump turns.
    WriteScript(converter, "while [ ! -e '" + QFile::encodeName(goFile) + "' ]; do sleep 0.01; done\n"
                           "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + QFile::encodeName(argsFile) + "'\n");
    const QString plt = MakeDir("plot dir") + "/a b.plt";
    // Opening the file is enough to create it, and repeating that on later pumps does no harm.
    // Were the pump not called, the script would loop until the time limit and the run would not
    // end cleanly.
    fOnPump = [&] {
        QFile go(goFile);
        go.open(QIODevice::WriteOnly);
    };

    const TConverterRun run = TConverterProcess::Run(converter, "-m png -o 'x y' \"$HOME\" *", plt, kTimeLimitMs, fPump);
    ASSERT_TRUE(run.ExitedCleanly());

    EXPECT_GE(fPumpCount, 1);
    // The brackets show where each argument begins and ends: the quoted x y stays one word, $HOME
    // and the star arrive unexpanded, and the plot path comes last, whole despite its blanks.
    EXPECT_EQ(QString::fromUtf8(ReadBytes("args.txt")),
              "[-m]\n[png]\n[-o]\n[x y]\n[$HOME]\n[*]\n[" + plt + "]\n");
}

TEST_F(TConverterProcessTest, ReportsHowTheConverterEnded)
{
    using TOutcome = TConverterRun::TOutcome;
    // Created only when the script really runs, so it must still be missing after the bad options
    // and appear after the first good run.
    const QString marker = Path("ran");
    const QString converter = Path("conv");
    WriteScript(converter, "touch '" + QFile::encodeName(marker) + "'\n");
    // A valid script, but written without the execute permission that WriteScript adds, so it
    // cannot be started.
    WriteBytes("plain", "#!/bin/sh\nexit 0\n");

    TConverterRun run = TConverterProcess::Run(Path("plain"), kDefaultOptions, Path("a.plt"), kTimeLimitMs, fPump);
    EXPECT_EQ(run.fOutcome, TOutcome::NotStarted);
    EXPECT_FALSE(run.fError.isEmpty());
    EXPECT_EQ(TConverterProcess::Run(Path("missing"), kDefaultOptions, Path("a.plt"), kTimeLimitMs, fPump).fOutcome,
              TOutcome::NotStarted);
    // Options that do not split start nothing.
    EXPECT_EQ(TConverterProcess::Run(converter, "-m 'png", Path("a.plt"), kTimeLimitMs, fPump).fOutcome, TOutcome::BadOptions);
    EXPECT_FALSE(QFileInfo::exists(marker));

    run = TConverterProcess::Run(converter, kDefaultOptions, Path("a.plt"), kTimeLimitMs, fPump);
    EXPECT_TRUE(run.ExitedCleanly());
    EXPECT_TRUE(QFileInfo::exists(marker));
    // The empty line here belongs to the script and prints nothing. The text written is "first"
    // and then "  second  ", and the expected result keeps the indentation but loses the blanks
    // and newline at the end.
    WriteScript(converter, "echo 'first' >&2\n\necho '  second  ' >&2\nexit 3\n");
    run = TConverterProcess::Run(converter, kDefaultOptions, Path("a.plt"), kTimeLimitMs, fPump);
    EXPECT_EQ(run.fOutcome, TOutcome::Exited);
    EXPECT_EQ(run.fExitCode, 3);
    EXPECT_FALSE(run.ExitedCleanly());
    EXPECT_EQ(run.fErrorOutput, "first\n  second");
    // The shell kills itself, so it ends by a signal and has no exit code of its own to report.
    WriteScript(converter, "kill -KILL $$\n");
    EXPECT_EQ(TConverterProcess::Run(converter, kDefaultOptions, Path("a.plt"), kTimeLimitMs, fPump).fOutcome,
              TOutcome::Crashed);
}

TEST_F(TConverterProcessTest, KeepsTheLastLinesOfALongErrorOutput)
{
    const QString converter = Path("conv");
    // Far more than is kept, in lines of every length.
    WriteScript(converter, "awk 'BEGIN { for (i = 0; i < 3000; i++) "
                           "printf \"line %d %\" (i % 50) \"sx\\n\", i, \"\" > \"/dev/stderr\" }'\n");
    const TConverterRun run = TConverterProcess::Run(converter, QString(), Path("a.plt"), kTimeLimitMs, fPump);
    ASSERT_TRUE(run.ExitedCleanly());
    const QStringList lines = run.fErrorOutput.split('\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_TRUE(lines.first().startsWith("line 2988 ")) << lines.first().toStdString();
    EXPECT_TRUE(lines.last().startsWith("line 2999 ")) << lines.last().toStdString();
}

// Standard input of this test process, replaced by a pipe that stays open and never delivers
// anything: a converter that inherited it would wait on it for ever.
class TEndlessStdin {
public:
    // A constructor cannot use ASSERT, so a failure is only noted here and the test asks for it
    // through Failed.
    TEndlessStdin()
    {
        fSaved = ::dup(STDIN_FILENO);
        if (fSaved < 0 || ::pipe(fPipe) != 0 || ::dup2(fPipe[0], STDIN_FILENO) < 0)
            fFailed = true;
    }
    ~TEndlessStdin()
    {
        // Standard input is restored before the pipe is closed. Descriptors still at -1 were never
        // opened, which lets this clean up after a constructor that failed halfway.
        if (fSaved >= 0) {
            ::dup2(fSaved, STDIN_FILENO);
            ::close(fSaved);
        }
        for (int fd : fPipe)
            if (fd >= 0)
                ::close(fd);
    }
    bool Failed() const { return fFailed; }

private:
    int fSaved = -1;
    // The write end is kept open on purpose: once it closed, a reader would see the end of input
    // instead of waiting.
    int fPipe[2] = {-1, -1};
    bool fFailed = false;
};

TEST_F(TConverterProcessTest, AConverterThatReadsItsInputFindsItEmpty)
{
    TEndlessStdin stdinThatNeverEnds;
    ASSERT_FALSE(stdinThatNeverEnds.Failed());
    const QString converter = Path("conv");
    // The redirection creates the file even if cat copies nothing, so afterwards it must exist and
    // be empty. With inherited input cat would hang and the run would time out.
    WriteScript(converter, "cat > '" + QFile::encodeName(Path("input")) + "'\n");

    const TConverterRun run = TConverterProcess::Run(converter, kDefaultOptions, Path("a.plt"), kTimeLimitMs, fPump);

    EXPECT_TRUE(run.ExitedCleanly()) << int(run.fOutcome);
    EXPECT_TRUE(QFileInfo::exists(Path("input")));
    EXPECT_EQ(ReadBytes("input"), QByteArray());
}

TEST_F(TConverterProcessTest, AConverterStillRunningAtTheTimeLimitIsStopped)
{
    const QString converter = Path("conv");
    // The shell records its own process number before looping, which has to happen within the 300
    // ms the run is given.
    WriteScript(converter, "echo $$ > '" + QFile::encodeName(Path("pid")) + "'\nwhile :; do sleep 0.05; done\n");

    const TConverterRun run = TConverterProcess::Run(converter, kDefaultOptions, Path("a.plt"), 300, fPump);

    EXPECT_EQ(run.fOutcome, TConverterRun::TOutcome::TimedOut);
    EXPECT_GE(fPumpCount, 1);
    // Stopped for good, not left running behind the dialog.
    bool ok = false;
    const pid_t pid = static_cast<pid_t>(ReadBytes("pid").trimmed().toInt(&ok));
    ASSERT_TRUE(ok);
    // Signal 0 delivers nothing and only asks whether the process exists. A killed child that
    // nobody has waited for still exists, so this also needs Run to have collected it.
    EXPECT_NE(::kill(pid, 0), 0);
}

// Checks the PNG signature and walks its chunks to IEND; returns the size from IHDR.
std::optional<QSize> PngSize(const QByteArray& png)
{
    static const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
    if (!png.startsWith(kSignature))
        return std::nullopt;
    std::optional<QSize> size;
    qsizetype at = kSignature.size();
    // A chunk takes 12 bytes besides its data: length, type and a checksum, which is not verified
    // here. The first chunk starts at 8, so the width is read at 16 and the height at 20, and
    // after the 13 data bytes of IHDR the next chunk starts at 33.
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (at + 12 + qsizetype(length) > png.size())
            return std::nullopt;
        if (type == "IHDR" && length == 13)
            size = QSize(qFromBigEndian<qint32>(png.constData() + at + 8),
                         qFromBigEndian<qint32>(png.constData() + at + 12));
        at += 12 + length;
        // Bytes after IEND make the file invalid, and a file without a proper IHDR gets here with
        // no size.
        if (type == "IEND")
            return at == png.size() ? size : std::nullopt;
    }
    return std::nullopt;
}

TEST_F(TConverterProcessTest, RealHp2xxTurnsAPlotIntoAPngBesideIt)
{
    // The program directory is empty, so only a copy on PATH can be found.
    const QString hp2xx = TConverterProcess::Locate(MakeDir("empty program dir"), "hp2xx");
    if (hp2xx.isEmpty())
        GTEST_SKIP() << "hp2xx is not installed (scripts/setup.sh installs the Debian package)";
    MakeDir("plot dir");
    WriteBytes("plot dir/a b.plt", kPlot);

    ASSERT_TRUE(TConverterProcess::Run(hp2xx, kDefaultOptions, Path("plot dir/a b.plt"), kTimeLimitMs, fPump).ExitedCleanly());

    const std::optional<QSize> size = PngSize(ReadBytes("plot dir/a b.png"));
    ASSERT_TRUE(size.has_value()) << "no valid PNG written";
    // The plot's box is 1000 by 1000 units and the circle lies inside it, so the picture is square
    // although the width and height options differ.
    EXPECT_EQ(*size, QSize(595, 595));
}

} // namespace
