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
#include <optional>

namespace {

// A plot as a plotter-mode instrument sends it: a box with a circle in it, one HP-GL line.
const QByteArray kPlot = "IN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;PU500,500;CI300;SP0;\r\n";
const QString kDefaultOptions = QStringLiteral("-W 10000 -H 7200 -m png");

struct TSplitCase {
    const char16_t* fText;
    std::optional<QStringList> fWords;
};

TEST(TConverterProcessSplit, SplitsAsAShellDoesWithoutExpanding)
{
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

    QString MakeDir(const QString& name) const
    {
        EXPECT_TRUE(QDir(fDir.path()).mkpath(name));
        return Path(name);
    }

    // A shell script standing in for a converter.
    void WriteScript(const QString& path, const QByteArray& body) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }

    TRecordingUiServices fUi;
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
    ASSERT_TRUE(QDir(programDir).mkpath("a-dir"));
    WriteScript(binDir + "/a-dir", "exit 0\n");

    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(binDir));
    struct TRestore {
        QByteArray fPath;
        ~TRestore() { qputenv("PATH", fPath); }
    } restore{oldPath};

    // The program's own copy wins over the one on PATH.
    EXPECT_EQ(TConverterProcess::Locate(programDir, "conv"), programDir + "/conv");
    EXPECT_EQ(TConverterProcess::Locate(programDir + "/", "conv"), programDir + "/conv");
    EXPECT_EQ(TConverterProcess::Locate(programDir, "only-on-path"), binDir + "/only-on-path");
    // A directory beside the program is no converter.
    EXPECT_EQ(TConverterProcess::Locate(programDir, "a-dir"), binDir + "/a-dir");
    EXPECT_EQ(TConverterProcess::Locate(programDir, "missing"), QString());
    EXPECT_EQ(TConverterProcess::Locate(programDir, ""), QString());
    // A name with a path is taken in the program's directory only, also an absolute one.
    EXPECT_EQ(TConverterProcess::Locate(programDir, "sub/tool"), programDir + "/sub/tool");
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
    fUi.fOnProcessMessages = [&] {
        QFile go(goFile);
        go.open(QIODevice::WriteOnly);
    };

    ASSERT_TRUE(TConverterProcess::Run(converter, "-m png -o 'x y' \"$HOME\" *", plt));

    EXPECT_GE(fUi.fPumpCount, 1);
    EXPECT_EQ(QString::fromUtf8(ReadBytes("args.txt")),
              "[-m]\n[png]\n[-o]\n[x y]\n[$HOME]\n[*]\n[" + plt + "]\n");
}

TEST_F(TConverterProcessTest, ReportsWhatCannotBeStarted)
{
    const QString notExecutable = Path("plain");
    WriteBytes("plain", "#!/bin/sh\nexit 0\n");
    const QString marker = Path("ran");
    const QString converter = Path("conv");
    WriteScript(converter, "touch '" + QFile::encodeName(marker) + "'\n");

    EXPECT_FALSE(TConverterProcess::Run(notExecutable, kDefaultOptions, Path("a.plt")));
    EXPECT_FALSE(TConverterProcess::Run(Path("missing"), kDefaultOptions, Path("a.plt")));
    // Options that do not split start nothing.
    EXPECT_FALSE(TConverterProcess::Run(converter, "-m 'png", Path("a.plt")));
    EXPECT_FALSE(QFileInfo::exists(marker));
    // The exit code is no failure.
    WriteScript(converter, "exit 3\n");
    EXPECT_TRUE(TConverterProcess::Run(converter, kDefaultOptions, Path("a.plt")));
}

// Checks the PNG signature and walks its chunks to IEND; returns the size from IHDR.
std::optional<QSize> PngSize(const QByteArray& png)
{
    static const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
    if (!png.startsWith(kSignature))
        return std::nullopt;
    std::optional<QSize> size;
    qsizetype at = kSignature.size();
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (at + 12 + qsizetype(length) > png.size())
            return std::nullopt;
        if (type == "IHDR" && length == 13)
            size = QSize(qFromBigEndian<qint32>(png.constData() + at + 8),
                         qFromBigEndian<qint32>(png.constData() + at + 12));
        at += 12 + length;
        if (type == "IEND")
            return at == png.size() ? size : std::nullopt;
    }
    return std::nullopt;
}

TEST_F(TConverterProcessTest, RealHp2xxTurnsAPlotIntoAPngBesideIt)
{
    const QString hp2xx = TConverterProcess::Locate(MakeDir("empty program dir"), "hp2xx");
    if (hp2xx.isEmpty())
        GTEST_SKIP() << "hp2xx is not installed (scripts/setup.sh installs the Debian package)";
    MakeDir("plot dir");
    WriteBytes("plot dir/a b.plt", kPlot);

    ASSERT_TRUE(TConverterProcess::Run(hp2xx, kDefaultOptions, Path("plot dir/a b.plt")));

    const std::optional<QSize> size = PngSize(ReadBytes("plot dir/a b.png"));
    ASSERT_TRUE(size.has_value()) << "no valid PNG written";
    EXPECT_EQ(*size, QSize(595, 595));
}

} // namespace
