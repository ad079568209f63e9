/*
 * Checks TQvIniFile, a settings store that keeps one named section of a text file as lines, by
 * building sections in memory, saving them, loading them back and comparing bytes, values, result
 * codes and cursor positions. The fixture writes files into a temporary folder, switches messages
 * on while loading and gathers the reports the store hands out, so a test can check text, order
 * and number of messages. Most tests follow the order the store needs: SetTop before Add, Adds and
 * Save, or Load before Get and Gets. Reads share one cursor and one call counter, so the expected
 * numbers depend on the calls made earlier in the same test.
 */
#include "settings/TQvIniFile_v002.h"

#include "platform/TFileError.h"
#include "support/TChildTest.h"
#include "support/TRecordingUiServices.h"
#include "support/TTempDir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kHeader = u"Pelorix8"_s;

// The example section: one string, one Boolean, one integer key and a series of two members.
const QByteArray kExample = "!===== begin Pelorix8 =====\r\n"
                            "fhp2xx_opt \"-W 10000 -H 7200 -m png\"\r\n"
                            "fhp2xx_ChkOExi 1\r\n"
                            "fServ_Top 120\r\n"
                            "TxMacro, \"*IDN?\"\r\n"
                            "TxMacro, \"\"\r\n"
                            "!===== end Pelorix8 =====\r\n";

// Expected message texts are compared in full, so a changed wording in the class fails here. The
// "\r" in them is the line break the messages carry.
const QString kReadOnly = u"TQvIniFile(): 書き込み禁止"_s;
const QString kProgramFix = u"プログラム修正必要 クラス=\"TQvIniFile\"\r"
                            u"Add()関数をコールする前に SetHeader()関数でヘッダの設定が必要"_s;

// Builds the text expected for a failed read. The number is the file line of the begin line plus
// DataCount after the failing call, so it counts calls and need not be the line where the key
// stands.
QString ReadError(int line, const QString& file)
{
    return u"ファイル読み込み中、"_s + QString::number(line) + u"行目で失敗しました。\r("_s + file + u')';
}

class TQvIniFileTest : public TTempDirTest {
protected:
    // Loads `bytes` written as file "s.ini" with error messages on; returns the Load result.
    qint32 LoadBytes(const QByteArray& bytes, const QString& header = kHeader)
    {
        // Messages are off in a fresh object, so they are switched on before Load; otherwise a
        // failing Load would leave no report to check.
        WriteBytes(u"s.ini"_s, bytes);
        fIni.SetErrDlgON(true);
        return fIni.Load(Path(u"s.ini"_s), header);
    }

    // The reports fIni raised so far (each taken from it once).
    std::vector<TIniReport>& Reports()
    {
        // TakeReports empties the store's own list, so the reports are moved into fReports and
        // pile up there. Sizes checked later in a test therefore include the reports of earlier
        // steps, unless the test clears the list.
        for (TIniReport& report : fIni.TakeReports())
            fReports.push_back(std::move(report));
        return fReports;
    }
    QStringList Texts()
    {
        QStringList texts;
        for (const TIniReport& report : Reports())
            texts.append(report.fText);
        return texts;
    }

    // The settings file opens no box of its own: its owner shows its reports.
    TRecordingUiServices fUi;
    // The object under test, new for each test. Tests that must prove a value came from the file
    // load it into a second TQvIniFile instead.
    TQvIniFile fIni;
    std::vector<TIniReport> fReports;

    // Runs after each test of this fixture, so a box recorded anywhere fails that test without a
    // check of its own.
    void TearDown() override { EXPECT_TRUE(fUi.fBoxes.empty()); }
};

TEST_F(TQvIniFileTest, FreshObjectState)
{
    // Here -1 means that there is no line yet; SetTop brings the index to 0, the begin line.
    EXPECT_EQ(fIni.DataIndex(), -1);
    EXPECT_EQ(fIni.DataCount(), 0);
    EXPECT_EQ(fIni.MaxCount(), 0);
    EXPECT_FALSE(fIni.ErrDlgON());
    EXPECT_FALSE(fIni.SkipON());
}

TEST_F(TQvIniFileTest, WritesTheExampleSectionByteForByte)
{
    fIni.SetTop(kHeader);
    EXPECT_EQ(fIni.DataIndex(), 0);
    fIni.Add(u"fhp2xx_opt"_s, u"-W 10000 -H 7200 -m png"_s);
    // Strings are written between quotes, numbers bare and a Boolean as 1 or 0. Adds puts a comma
    // after the key of a string member, Add does not.
    fIni.Add(u"fhp2xx_ChkOExi"_s, true);
    fIni.Add(u"fServ_Top"_s, 120);
    fIni.Adds(u"TxMacro"_s, u"*IDN?"_s);
    fIni.Adds(u"TxMacro"_s, QString());
    // The begin line is index 0, so five added lines end at index 5.
    EXPECT_EQ(fIni.DataIndex(), 5);

    ASSERT_TRUE(fIni.Save(Path(u"s.ini"_s), true));
    EXPECT_EQ(ReadBytes(u"s.ini"_s), kExample);
    // Save counts the begin line and the five added lines. The end line is written to the file but
    // is neither counted nor stored.
    EXPECT_EQ(fIni.DataCount(), 6);
    EXPECT_TRUE(Reports().empty());

    // Saving again writes the same file.
    ASSERT_TRUE(fIni.Save(Path(u"s.ini"_s), true));
    // The second Save must neither append to the first nor add another end line to the stored
    // ones.
    EXPECT_EQ(ReadBytes(u"s.ini"_s), kExample);
}

TEST_F(TQvIniFileTest, ReadsTheExampleSection)
{
    // The header is given in other letter case on purpose: the section name is matched without
    // regard to case, and so are the keys below.
    ASSERT_EQ(LoadBytes(kExample, u"pElOrIx8"_s), 1);
    // Load itself counts once, for the begin line; the three Get calls below bring the counter to
    // 4. MaxCount is 6 because the end line is left out.
    EXPECT_EQ(fIni.DataCount(), 1);
    EXPECT_EQ(fIni.MaxCount(), 6);
    EXPECT_EQ(fIni.Get(0), u"!===== begin Pelorix8 ====="_s);

    qint32 top = 0;
    EXPECT_TRUE(fIni.Get(u"FSERV_TOP"_s, top));
    EXPECT_EQ(top, 120);
    EXPECT_EQ(fIni.DataIndex(), 3);
    bool check = false;
    // This key stands before the one just found, so Get has to search from the top of the section
    // and not from the cursor.
    EXPECT_TRUE(fIni.Get(u"fhp2xx_chkoexi"_s, check));
    EXPECT_TRUE(check);
    QString opt;
    EXPECT_TRUE(fIni.Get(u"fhp2xx_opt"_s, opt));
    EXPECT_EQ(opt, u"-W 10000 -H 7200 -m png"_s);
    EXPECT_EQ(fIni.DataCount(), 4);

    QString member = u"unchanged"_s;
    EXPECT_EQ(fIni.Gets(u"TxMacro"_s, member), 1);
    EXPECT_EQ(member, u"*IDN?"_s);
    // Result 1 with an empty text is a real, empty member. The end of the series is told by result
    // 0, which leaves the output as it was, so callers must test the result and not the text.
    EXPECT_EQ(fIni.Gets(u"txmacro"_s, member), 1);
    EXPECT_EQ(member, QString());
    member = u"unchanged"_s;
    EXPECT_EQ(fIni.Gets(u"TxMacro"_s, member), 0);
    EXPECT_EQ(member, u"unchanged"_s);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(TQvIniFileTest, StringValues)
{
    ASSERT_EQ(LoadBytes("!===== begin Pelorix8 =====\r\n"
                        "quoted \"say \"hi\" now\"\r\n"
                        "bare value\r\n"
                        "open \"to the end\r\n"
                        "num \"12\"\r\n"
                        "dup \"first\"\r\n"
                        "dup \"second\"\r\n"
                        "!===== end Pelorix8 =====\r\n"),
              1);
    QString text;
    // The value runs to the last quote of its line.
    EXPECT_TRUE(fIni.Get(u"quoted"_s, text));
    EXPECT_EQ(text, u"say \"hi\" now"_s);
    text = u"x"_s;
    EXPECT_TRUE(fIni.Get(u"bare"_s, text));
    // A key without a quoted value is still found: Get returns true and replaces the old text with
    // an empty one.
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(fIni.Get(u"open"_s, text));
    // With no closing quote the value reaches to the end of the line.
    EXPECT_EQ(text, u"to the end"_s);
    EXPECT_TRUE(fIni.Get(u"dup"_s, text));
    EXPECT_EQ(text, u"first"_s);
    // Of two lines with the same key the first wins: the lines quoted, bare, open and num take
    // indexes 1 to 4, the first dup is 5.
    EXPECT_EQ(fIni.DataIndex(), 5);
    EXPECT_TRUE(Reports().empty());

    // A quoted number is no integer: the output is still written, the result is false.
    qint32 number = 77;
    EXPECT_FALSE(fIni.Get(u"num"_s, number));
    EXPECT_EQ(number, 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].fKind, TIniReport::TKind::ReadFailed);
}

TEST_F(TQvIniFileTest, ReadErrorMessageCountsCallsFromTheBeginLine)
{
    // Two lines before the section: the begin line is file line 3.
    ASSERT_EQ(LoadBytes("!===== other\r\n\r\n!===== begin Pelorix8 =====\r\na 1\r\n"
                        "!===== end Pelorix8 =====\r\n"),
              1);
    const QString file = Path(u"s.ini"_s);
    qint32 value = 5;
    QString text = u"kept"_s;
    EXPECT_FALSE(fIni.Get(u"missing"_s, value));
    // A missing key leaves the output untouched, unlike a value that does not convert, which
    // overwrites it with 0. A default set before the call survives the first case and is lost in
    // the second.
    EXPECT_EQ(value, 5);
    // An index equal to MaxCount, one past the last line, marks a search that found nothing.
    EXPECT_EQ(fIni.DataIndex(), fIni.MaxCount());
    EXPECT_FALSE(fIni.Get(u"missing"_s, text));
    EXPECT_EQ(text, u"kept"_s);
    EXPECT_EQ(Texts(), (QStringList{ReadError(5, file), ReadError(6, file)}));

    // Yes to All (the owner sets SkipON) silences the rest until the next Load.
    EXPECT_FALSE(fIni.Get(u"missing"_s, value));
    EXPECT_EQ(Reports().size(), 3u);
    fIni.SetSkipON(true);
    EXPECT_FALSE(fIni.Get(u"missing"_s, value));
    // An empty series name is refused with -3. It would be reported too, but SkipON holds the
    // message back while the result code stays the same.
    EXPECT_EQ(fIni.Gets(QString(), text), -3);
    EXPECT_EQ(Reports().size(), 3u);

    ASSERT_EQ(fIni.Load(file, kHeader), 1);
    EXPECT_FALSE(fIni.SkipON());
    EXPECT_FALSE(fIni.Get(u"missing"_s, value));
    // Load set the counter back to 1 as well as clearing SkipON, so the first failure is numbered
    // 5 again.
    EXPECT_EQ(Texts().last(), ReadError(5, file));
}

TEST_F(TQvIniFileTest, MessagesOnlyWhileErrDlgON)
{
    ASSERT_EQ(LoadBytes(kExample), 1);
    // This must come after LoadBytes, which switches messages on.
    fIni.SetErrDlgON(false);
    qint32 value = 0;
    EXPECT_FALSE(fIni.Get(u"missing"_s, value));
    QString text;
    EXPECT_EQ(fIni.Gets(QString(), text), -3);
    // Result codes do not depend on the switch: a missing file still gives 0, just without a
    // report.
    EXPECT_EQ(fIni.Load(Path(u"none.ini"_s), kHeader), 0);
    EXPECT_TRUE(Reports().empty());
}

// One row of the table below. An empty fMessage means that no report may appear; fHeader comes
// last with a default so that a row names it only when it asks for another section.
struct TLoadCase {
    const char* fName;
    QByteArray fBytes;
    qint32 fResult;
    QString fMessage; // "%1" stands for the file name
    QString fHeader = kHeader;
};

TEST_F(TQvIniFileTest, LoadFailures)
{
    const QByteArray section = "!===== begin Pelorix8 =====\r\na 1\r\n!===== end Pelorix8 =====\r\n";
    const QString unreadable = u"読めないファイルです"_s;
    const QString mismatch = u"ヘッダのスペルが一致しません"_s;
    const QString noEnd = u"終端記号が無い為読めないファイルです"_s;
    const QString empty = u"ファイル (%1) の中身がありません"_s;
    // Result -1 covers files that exist but hold no usable section. The first line must have the
    // mark "!=====" as a field of its own, else the file counts as unreadable; if it has, the
    // search goes on to later lines, which is why a broken first line followed by a good section
    // still loads. Begin lines must match in their blanks. Byte 0x1A ends the text wherever it
    // stands, so an end line behind it is not seen. The junk row passes its length because the
    // literal starts with a zero byte.
    const TLoadCase cases[] = {
        {"empty file", {}, -1, empty},
        {"only an end-of-file mark", "\x1a" + section, -1, empty},
        {"blank first line", "\r\n" + section, -1, unreadable},
        {"other first field", "; settings\r\n" + section, -1, unreadable},
        {"mark not a field of its own", "!======\r\n" + section, -1, unreadable},
        {"byte-order mark", "\xEF\xBB\xBF" + section, -1, unreadable},
        {"binary junk", QByteArray("\x00\x01\xff\xfe\x80\x1b\x00garbage", 15), -1, unreadable},
        {"invalid CP932 then a section", "!===== \x81\x20\xA0\xFF\r\n" + section, 1, {}},
        {"header spelled otherwise", section, -1, mismatch, u"Pelorix9"_s},
        {"two blanks in the begin line", "!=====  begin Pelorix8 =====\r\n!===== end Pelorix8 =====\r\n", -1,
         mismatch},
        {"trailing blank", "!===== begin Pelorix8 ===== \r\n!===== end Pelorix8 =====\r\n", -1, mismatch},
        {"no end line", "!===== begin Pelorix8 =====\r\na 1\r\n", -1, noEnd},
        {"end line after an end-of-file mark", "!===== begin Pelorix8 =====\r\na 1\r\n\x1a!===== end Pelorix8 =====\r\n",
         -1, noEnd},
        {"end-of-file mark within a line", "!===== begin Pelorix8 =====\r\na 1\x1a\r\n!===== end Pelorix8 =====\r\n",
         -1, noEnd},
        // A CR without LF is dropped: the whole file is one line.
        {"CR line ends only", "!===== begin Pelorix8 =====\ra 1\r!===== end Pelorix8 =====\r", -1, mismatch},
        {"LF line ends only", "!===== begin Pelorix8 =====\na 1\n!===== end Pelorix8 =====", 1, {}},
        {"no line end at all", "!===== begin Pelorix8 =====", -1, noEnd},
    };
    for (const TLoadCase& c : cases) {
        SCOPED_TRACE(c.fName);
        // Reports() first drains what is left in the store and then the list is emptied, so a row
        // cannot be blamed for messages of the row before it.
        Reports().clear();
        EXPECT_EQ(LoadBytes(c.fBytes, c.fHeader), c.fResult);
        if (c.fMessage.isEmpty()) {
            EXPECT_TRUE(Reports().empty());
        } else {
            ASSERT_EQ(Reports().size(), 1u);
            // Compares kind and text together; the path is filled in here because it is known only
            // once the temporary folder exists.
            EXPECT_EQ(Reports()[0], (TIniReport{TIniReport::TKind::LoadFailed,
                                                QString(c.fMessage).replace(u"%1"_s, Path(u"s.ini"_s))}));
        }
    }
}

TEST_F(TQvIniFileTest, LoadWithoutFile)
{
    fIni.SetErrDlgON(true);
    // An empty name gives -2, a path that leads to no file gives 0, and both are told apart from
    // the -1 for unusable contents.
    EXPECT_EQ(fIni.Load(QString(), kHeader), -2);
    const QString missing = Path(u"missing.ini"_s);
    EXPECT_EQ(fIni.Load(missing, kHeader), 0);
    // A folder is no settings file.
    EXPECT_EQ(fIni.Load(fDir.path(), kHeader), 0);
    EXPECT_EQ(Texts(), (QStringList{u"引数(ファイル名) が指定されていません"_s,
                                        u"ファイル ("_s + missing + u") が見つかりません"_s,
                                        u"ファイル ("_s + fDir.path() + u") が見つかりません"_s}));
}

TEST_F(TQvIniFileTest, LoadPicksTheFirstMatchingSectionAndKeepsLinesAsRead)
{
    const QByteArray bytes = "!===== begin Other =====\r\n"
                             "a 1\r\n"
                             "!===== end Other =====\r\n"
                             "between\r\n"
                             "!===== BEGIN pelorix8 =====\r\n"
                             "Key \"Mixed Case\"\r\n"
                             "!===== END PELORIX8 =====\r\n"
                             "!===== begin Pelorix8 =====\r\n"
                             "Key \"second\"\r\n"
                             "!===== end Pelorix8 =====\r\n";
    ASSERT_EQ(LoadBytes(bytes), 1);
    // Just the begin line and one key: the section ends at its own end line, so the later section
    // of the same name does not add its key.
    EXPECT_EQ(fIni.MaxCount(), 2);
    // Matching ignores case, but the stored lines keep the spelling of the file.
    EXPECT_EQ(fIni.Get(0), u"!===== BEGIN pelorix8 ====="_s);
    EXPECT_EQ(fIni.Get(1), u"Key \"Mixed Case\""_s);
    // fDataCountOffset is file line 5: a first failing Get reports line 5 + 2.
    qint32 value = 0;
    EXPECT_FALSE(fIni.Get(u"nothing"_s, value));
    EXPECT_EQ(Texts(), QStringList{ReadError(7, Path(u"s.ini"_s))});
}

TEST_F(TQvIniFileTest, ShiftJisTextRoundTrips)
{
    fIni.SetTop(kHeader);
    fIni.Add(u"name"_s, u"測定器 ｱﾄﾞﾚｽ"_s);
    fIni.Adds(u"TxMacro"_s, u"€"_s); // not in the code page
    ASSERT_TRUE(fIni.Save(Path(u"s.ini"_s), true));
    // The file holds code page bytes, not UTF-8: two bytes for each kanji, one for each half-width
    // katakana.
    EXPECT_TRUE(ReadBytes(u"s.ini"_s).contains("name \"\x91\xaa\x92\xe8\x8a\xed \xb1\xc4\xde\xda\xbd\"\r\n"));

    TQvIniFile loaded;
    ASSERT_EQ(loaded.Load(Path(u"s.ini"_s), kHeader), 1);
    QString text;
    EXPECT_TRUE(loaded.Get(u"NAME"_s, text));
    EXPECT_EQ(text, u"測定器 ｱﾄﾞﾚｽ"_s);
    EXPECT_EQ(loaded.Gets(u"TxMacro"_s, text), 1);
    // A character the code page lacks is saved as a question mark, so this value is changed for
    // good by saving.
    EXPECT_EQ(text, u"?"_s);
}

// Whatever a value holds, the file it is saved in reads back to its end: an undecodable byte of a
// file the value came from, the byte that ends the file, or a line end.
TEST_F(TQvIniFileTest, NoValueCutsTheSavedFile)
{
    // The odd value is obtained by loading a file with bytes that do not decode, so that it is
    // just what a user's own file would bring in.
    TQvIniFile read;
    WriteBytes(u"odd.ini"_s, "!===== begin Pelorix8 =====\r\nTxMacro, \"\xff\xfe\"\r\n!===== end Pelorix8 =====\r\n");
    ASSERT_EQ(read.Load(Path(u"odd.ini"_s), kHeader), 1);
    QString undecodable;
    ASSERT_EQ(read.Gets(u"TxMacro"_s, undecodable), 1);

    // Left as they are, 0x1A would end the file on the next Load and a line feed would split the
    // line in two. Each such character is saved as one question mark, so "a", 0x1A, "b" reads back
    // as "a?b". The literal is split before "b" because the hex escape would otherwise take it in
    // as a digit.
    const struct {
        QString fValue;
        QString fReadBack;
    } cases[] = {
        {undecodable, u"??"_s},
        {u"a\x1a" "b"_s, u"a?b"_s},
        {u"line\nbreak"_s, u"line?break"_s},
    };
    fIni.SetTop(kHeader);
    for (const auto& c : cases)
        fIni.Adds(u"TxMacro"_s, c.fValue);
    // Added after the odd values on purpose: finding this key again proves that the file was not
    // cut at any of them.
    fIni.Add(u"fServ_Top"_s, qint32(120));
    ASSERT_TRUE(fIni.Save(Path(u"s.ini"_s), true));

    TQvIniFile loaded;
    ASSERT_EQ(loaded.Load(Path(u"s.ini"_s), kHeader), 1);
    for (const auto& c : cases) {
        QString text;
        ASSERT_EQ(loaded.Gets(u"TxMacro"_s, text), 1);
        EXPECT_EQ(text, c.fReadBack);
    }
    qint32 top = 0;
    EXPECT_TRUE(loaded.Get(u"fServ_Top"_s, top));
    EXPECT_EQ(top, 120);
}

// A text holding double quotes (a SCPI string argument in a macro line) is written between quotes
// unchanged and came back cut before its first quote of its own.
TEST_F(TQvIniFileTest, TextsWithQuotesComeBackWhole)
{
    // Reading takes the text between the first and the last quote of the line, so nothing needs
    // escaping. A value of one quote is written as three and comes back as the one in the middle;
    // an empty value is written as two and comes back empty.
    const QString cases[] = {
        u"DISP:TEXT \"HELLO\""_s,
        u"\""_s,
        u"\"\""_s,
        u"\"lead"_s,
        u"trail\""_s,
        u"a\"b\"c\"d"_s,
        u"MMEM:LOAD \"測定\",\"A:\""_s,
        u"*IDN?"_s,
        QString(),
    };
    fIni.SetTop(kHeader);
    for (size_t n = 0; n < std::size(cases); ++n)
        fIni.Add(u"k"_s + QString::number(n), cases[n]);
    for (const QString& value : cases)
        fIni.Adds(u"TxMacro"_s, value);
    ASSERT_TRUE(fIni.Save(Path(u"s.ini"_s), true));
    // The file is as older versions wrote it: the value between quotes, nothing escaped.
    EXPECT_TRUE(ReadBytes(u"s.ini"_s).contains("TxMacro, \"DISP:TEXT \"HELLO\"\"\r\n"));

    TQvIniFile loaded;
    ASSERT_EQ(loaded.Load(Path(u"s.ini"_s), kHeader), 1);
    // The series first: a Get moves the cursor the series goes on from.
    for (const QString& value : cases) {
        SCOPED_TRACE(value.toStdString());
        QString member = u"unchanged"_s;
        EXPECT_EQ(loaded.Gets(u"TxMacro"_s, member), 1);
        EXPECT_EQ(member, value);
    }
    QString after;
    // The nine members are the last lines of the section, so the tenth call finds the end and
    // returns 0.
    EXPECT_EQ(loaded.Gets(u"TxMacro"_s, after), 0);
    for (size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].toStdString());
        QString key = u"unchanged"_s;
        EXPECT_TRUE(loaded.Get(u"k"_s + QString::number(n), key));
        EXPECT_EQ(key, cases[n]);
    }
}

TEST_F(TQvIniFileTest, VeryLongLineIsReadWhole)
{
    // Four megabytes on one line, to show that reading has no fixed line buffer that would cut the
    // value.
    const QByteArray value(4 * 1024 * 1024, 'x');
    ASSERT_EQ(LoadBytes("!===== begin Pelorix8 =====\r\nbig \"" + value + "\"\r\n!===== end Pelorix8 =====\r\n"), 1);
    QString text;
    EXPECT_TRUE(fIni.Get(u"big"_s, text));
    EXPECT_EQ(text.size(), value.size());
}

TEST_F(TQvIniFileTest, SeriesRuns)
{
    ASSERT_EQ(LoadBytes("!===== begin Pelorix8 =====\r\n"
                        "M, \"a\"\r\n"
                        "M, \"b\"\r\n"
                        "other 1\r\n"
                        "M, \"c\"\r\n"
                        "N, plain\r\n"
                        "!===== end Pelorix8 =====\r\n"),
              1);
    QString text;
    // Only the first run is the series; the next call starts over.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // After b comes another key, which ends the run with 0 and leaves the text at b. The M
        // line behind it is not reached; the second round must begin at a again.
        EXPECT_EQ(fIni.Gets(u"m"_s, text), 1);
        EXPECT_EQ(text, u"a"_s);
        EXPECT_EQ(fIni.Gets(u"M"_s, text), 1);
        EXPECT_EQ(text, u"b"_s);
        EXPECT_EQ(fIni.Gets(u"M"_s, text), 0);
        EXPECT_EQ(text, u"b"_s);
    }
    // A series line without quotes is an empty member; the series ends at the last line.
    EXPECT_EQ(fIni.Gets(u"N"_s, text), 1);
    EXPECT_EQ(text, QString());
    EXPECT_EQ(fIni.Gets(u"N"_s, text), 0);
    // A name found nowhere gives -1 and raises no report; the empty name below gives -3 and does,
    // which is why one message is expected in the end.
    EXPECT_EQ(fIni.Gets(u"absent"_s, text), -1);
    EXPECT_EQ(fIni.DataIndex(), fIni.MaxCount());
    EXPECT_EQ(fIni.Gets(QString(), text), -3);
    EXPECT_EQ(Texts(), QStringList{ReadError(fIni.DataCount() + 1, Path(u"s.ini"_s))});
}

TEST_F(TQvIniFileTest, ASecondLoadStartsTheSeriesOver)
{
    const QByteArray bytes = "!===== begin Pelorix8 =====\r\n"
                             "M, \"a\"\r\n"
                             "M, \"b\"\r\n"
                             "!===== end Pelorix8 =====\r\n";
    ASSERT_EQ(LoadBytes(bytes), 1);
    QString text;
    EXPECT_EQ(fIni.Gets(u"M"_s, text), 1);
    EXPECT_EQ(text, u"a"_s);
    ASSERT_EQ(LoadBytes(bytes), 1);
    // The same series name was in use before the second Load. Were the cursor or the remembered
    // name kept, this call would go on to b.
    EXPECT_EQ(fIni.Gets(u"M"_s, text), 1);
    EXPECT_EQ(text, u"a"_s);
    EXPECT_EQ(fIni.DataIndex(), 1);
}

TEST_F(TQvIniFileTest, SeriesCallCounterAndSharedCursor)
{
    ASSERT_EQ(LoadBytes("!===== begin Pelorix8 =====\r\n"
                        "M, \"a\"\r\n"
                        "M, \"b\"\r\n"
                        "M, \"c\"\r\n"
                        "other 1\r\n"
                        "!===== end Pelorix8 =====\r\n"),
              1);
    QString text;
    EXPECT_EQ(fIni.Gets(u"M"_s, text), 1);
    EXPECT_EQ(fIni.Gets(u"M"_s, text), 1);
    EXPECT_EQ(text, u"b"_s);
    // Load counts 1 and the two Gets calls bring it to 3.
    EXPECT_EQ(fIni.DataCount(), 3);
    // A Get in the middle of a series moves the cursor; the series goes on after the line found.
    EXPECT_TRUE(fIni.Get(u"M"_s, text));
    EXPECT_EQ(fIni.DataIndex(), 1);
    EXPECT_EQ(fIni.Gets(u"M"_s, text), 1);
    EXPECT_EQ(text, u"b"_s);
    EXPECT_EQ(fIni.Gets(u"M"_s, text), 1);
    EXPECT_EQ(text, u"c"_s);
    EXPECT_EQ(fIni.DataCount(), 6);
    // The call that meets the line after the series does not count.
    EXPECT_EQ(fIni.Gets(u"M"_s, text), 0);
    EXPECT_EQ(fIni.DataCount(), 6);
    qint32 value = 0;
    EXPECT_TRUE(fIni.Get(u"other"_s, value));
    EXPECT_EQ(fIni.DataCount(), 7);
    // A series that runs to the last line ends there, and that call counts.
    EXPECT_EQ(fIni.Gets(u"other"_s, text), 1);
    EXPECT_EQ(fIni.Gets(u"other"_s, text), 0);
    EXPECT_EQ(fIni.DataCount(), 9);
}

TEST_F(TQvIniFileTest, TypedOverloadsRoundTrip)
{
    fIni.SetTop(kHeader);
    // Written as a difference because 2147483648 does not fit an int, so the smallest value has no
    // literal of its own.
    fIni.Add(u"i32"_s, qint32(-2147483647 - 1));
    fIni.Add(u"i64"_s, qint64(-9000000000000000000LL));
    fIni.Add(u"i8"_s, qint8(-128));
    fIni.Add(u"no"_s, false);
    fIni.Add(u"ext"_s, 0.1L);
    fIni.Add(u"dbl"_s, 1e20);
    // Far beyond the range of a double: a step through double on writing or reading would lose it.
    fIni.Add(u"huge"_s, -1.5e4000L);
    // Several numbers share one line, parted by blanks and with no comma after the key, while
    // several strings get a comma after the key and between the values.
    fIni.Adds(u"nine"_s, 1.0L, 2.5L, -3.0L, 4e-5L, 5.0L, 6.0L, 7.0L, 8.0L, 9.0L);
    fIni.Adds(u"pair"_s, qint32(7), 2.5L);
    fIni.Adds(u"dd"_s, 0.5, -1.25);
    fIni.Adds(u"eight"_s, u"a"_s, u"b c"_s, QString(), u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s);
    fIni.Adds(u"w"_s, quint16(65535));
    fIni.Adds(u"ex"_s, 123456789.125L);
    fIni.Adds(u"bl"_s, true);
    ASSERT_TRUE(fIni.Save(Path(u"s.ini"_s), true));
    EXPECT_EQ(ReadBytes(u"s.ini"_s),
              "!===== begin Pelorix8 =====\r\n"
              "i32 -2147483648\r\n"
              "i64 -9000000000000000000\r\n"
              "i8 -128\r\n"
              "no 0\r\n"
              "ext 0.1\r\n"
              "dbl 1e+20\r\n"
              "huge -1.5e+4000\r\n"
              "nine 1 2.5 -3 4e-05 5 6 7 8 9\r\n"
              "pair 7 2.5\r\n"
              "dd 0.5 -1.25\r\n"
              "eight, \"a\", \"b c\", \"\", \"d\", \"e\", \"f\", \"g\", \"h\"\r\n"
              "w 65535\r\n"
              "ex 123456789.125\r\n"
              "bl 1\r\n"
              "!===== end Pelorix8 =====\r\n");

    TQvIniFile in;
    ASSERT_EQ(in.Load(Path(u"s.ini"_s), kHeader), 1);
    qint32 i32 = 0;
    qint64 i64 = 0;
    qint8 i8 = 0;
    quint8 u8 = 0;
    bool no = true;
    long double ext = 0;
    double dbl = 0;
    EXPECT_TRUE(in.Get(u"i32"_s, i32));
    EXPECT_EQ(i32, -2147483647 - 1);
    EXPECT_TRUE(in.Get(u"i64"_s, i64));
    EXPECT_EQ(i64, -9000000000000000000LL);
    EXPECT_TRUE(in.Get(u"i8"_s, i8));
    EXPECT_EQ(i8, -128);
    EXPECT_TRUE(in.Get(u"i8"_s, u8));
    // The text is -128; stored in an unsigned byte it wraps to 256 - 128 = 128 and still counts as
    // read.
    EXPECT_EQ(u8, 128);
    EXPECT_TRUE(in.Get(u"no"_s, no));
    EXPECT_FALSE(no);
    EXPECT_TRUE(in.Get(u"ext"_s, ext));
    // Compared as double because 0.1 has no exact binary form and the saved text is short.
    EXPECT_EQ(static_cast<double>(ext), 0.1);
    EXPECT_TRUE(in.Get(u"dbl"_s, dbl));
    EXPECT_EQ(dbl, 1e20);
    EXPECT_TRUE(in.Get(u"huge"_s, ext));
    EXPECT_EQ(ext, -1.5e4000L);

    long double a[9] = {};
    EXPECT_TRUE(in.Get(u"nine"_s, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]));
    EXPECT_EQ(a[1], 2.5L);
    EXPECT_EQ(a[8], 9.0L);
    // Markers alternate so that every call opens a new series.
    EXPECT_EQ(in.Gets(u"nine"_s, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]), 1);
    EXPECT_EQ(a[2], -3.0L);
    qint32 intA = 0;
    long double extA = 0;
    EXPECT_EQ(in.Gets(u"pair"_s, intA, extA), 1);
    EXPECT_EQ(intA, 7);
    EXPECT_EQ(extA, 2.5L);
    double d1 = 0, d2 = 0;
    EXPECT_EQ(in.Gets(u"dd"_s, d1, d2), 1);
    EXPECT_EQ(d1, 0.5);
    EXPECT_EQ(d2, -1.25);
    long double x = 0, y = 0;
    // The same line as before read with other types: the text 7 converts to a floating value as
    // well. The dd call in between makes this a new series.
    EXPECT_EQ(in.Gets(u"pair"_s, x, y), 1);
    EXPECT_EQ(x, 7.0L);
    EXPECT_EQ(y, 2.5L);
    QString s[8];
    EXPECT_EQ(in.Gets(u"eight"_s, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]), 1);
    EXPECT_EQ(QStringList(std::begin(s), std::end(s)),
              (QStringList{u"a"_s, u"b c"_s, QString(), u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s}));
    quint16 w = 0;
    EXPECT_EQ(in.Gets(u"w"_s, w), 1);
    EXPECT_EQ(w, 65535);
    QString wq = u"old"_s;
    // The line holds eight quoted values; GetsWQ takes just the first of them.
    EXPECT_EQ(in.GetsWQ(u"eight"_s, wq), 1);
    EXPECT_EQ(wq, u"a"_s);
    long double ex = 0;
    EXPECT_EQ(in.Gets(u"ex"_s, ex), 1);
    EXPECT_EQ(ex, 123456789.125L);
    qint32 it = 0;
    EXPECT_EQ(in.Gets(u"w"_s, it), 1);
    EXPECT_EQ(it, 65535);
    bool bl = false;
    EXPECT_EQ(in.Gets(u"bl"_s, bl), 1);
    EXPECT_TRUE(bl);
}

TEST_F(TQvIniFileTest, TypedReadFailures)
{
    ASSERT_EQ(LoadBytes("!===== begin Pelorix8 =====\r\n"
                        "nine 1 2 x 4 5 6 7 8 9\r\n"
                        "S 1\r\n"
                        "S two\r\n"
                        "S 3\r\n"
                        "!===== end Pelorix8 =====\r\n"),
              1);
    // The starting value -1 shows which outputs were written.
    long double a[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_FALSE(fIni.Get(u"nine"_s, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]));
    EXPECT_EQ(a[1], 2.0L);
    // Values are converted from left to right up to the x. Those before it are already stored, so
    // after a false result the outputs are a mix of new and old values.
    EXPECT_EQ(a[3], -1.0L); // stopped at the third
    // One failed call gives one report, however many values it was asked for.
    EXPECT_EQ(Reports().size(), 1u);

    // A member that does not convert ends the series with -2; the next call starts over.
    qint32 value = 0;
    EXPECT_EQ(fIni.Gets(u"S"_s, value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(fIni.Gets(u"S"_s, value), -2);
    EXPECT_EQ(Reports().size(), 2u);
    EXPECT_EQ(fIni.Gets(u"S"_s, value), 1);
    EXPECT_EQ(value, 1);

    // String members never fail; GetsWQ empties its output even when there is no member.
    QString text = u"old"_s;
    // Differs from Gets, which leaves its output alone when a series has ended: a default set
    // before GetsWQ is lost.
    EXPECT_EQ(fIni.GetsWQ(u"absent"_s, text), -1);
    EXPECT_EQ(text, QString());
}

TEST_F(TQvIniFileTest, AddBeforeSetTopIsRefused)
{
    fIni.Add(u"key"_s, 1);
    fIni.Adds(u"M"_s, u"v"_s);
    EXPECT_EQ(fIni.MaxCount(), 0);
    EXPECT_EQ(fIni.DataIndex(), -1);
    // Messages were not switched on in this test, so the program-fix report is raised regardless
    // of ErrDlgON.
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[0], (TIniReport{TIniReport::TKind::ProgramFix, kProgramFix}));
    // Nothing to save without a begin line.
    EXPECT_FALSE(fIni.Save(Path(u"s.ini"_s), true));
    EXPECT_FALSE(QFile::exists(Path(u"s.ini"_s)));

    fIni.SetTop(kHeader);
    fIni.Add(u"key"_s, 1);
    // The refused lines were not kept for later: there is just the begin line and the one key
    // added after it.
    EXPECT_EQ(fIni.MaxCount(), 2);
    EXPECT_EQ(fIni.DataIndex(), 1);
}

TEST_F(TQvIniFileTest, SaveAppendsASecondSection)
{
    WriteBytes(u"s.ini"_s, kExample);
    fIni.SetTop(u"Second"_s);
    fIni.Add(u"k"_s, 2);
    // With false as second argument Save appends; with true it replaces the contents. Each Save
    // writes a section with its own begin and end line, so several can share a file.
    ASSERT_TRUE(fIni.Save(Path(u"s.ini"_s), false));
    EXPECT_EQ(ReadBytes(u"s.ini"_s), kExample + "!===== begin Second =====\r\nk 2\r\n!===== end Second =====\r\n");

    TQvIniFile in;
    ASSERT_EQ(in.Load(Path(u"s.ini"_s), u"second"_s), 1);
    qint32 k = 0;
    EXPECT_TRUE(in.Get(u"K"_s, k));
    EXPECT_EQ(k, 2);
}

TEST_F(TQvIniFileTest, SaveRefusals)
{
    fIni.SetTop(kHeader);
    fIni.Add(u"k"_s, 1);
    // An empty file name is refused by the result alone, without a report.
    EXPECT_FALSE(fIni.Save(QString(), true));
    EXPECT_TRUE(Reports().empty());

    // The owner-write bit decides even for root.
    const QByteArray original = "do not touch\r\n";
    WriteBytes(u"ro.ini"_s, original);
    ASSERT_TRUE(QFile::setPermissions(Path(u"ro.ini"_s), QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                                             | QFileDevice::ReadOther));
    EXPECT_FALSE(fIni.Save(Path(u"ro.ini"_s), true));
    EXPECT_FALSE(fIni.Save(Path(u"ro.ini"_s), false));
    // A refused Save leaves the counter at 0, and SetTop and Add do not move it either.
    EXPECT_EQ(fIni.DataCount(), 0);
    EXPECT_EQ(ReadBytes(u"ro.ini"_s), original);
    // Reported although ErrDlgON is off here, as with the missing SetTop.
    EXPECT_EQ(Texts(), (QStringList{kReadOnly, kReadOnly}));
    EXPECT_EQ(Reports()[0].fKind, TIniReport::TKind::WriteProtected);
}

TEST_F(TQvIniFileTest, FileSystemFailuresThrow)
{
    fIni.SetTop(kHeader);
    fIni.Add(u"k"_s, 1);
    // Appending needs an existing file; a missing folder cannot take a new one.
    EXPECT_THROW(fIni.Save(Path(u"absent.ini"_s), false), TFileError);
    EXPECT_FALSE(QFile::exists(Path(u"absent.ini"_s)));
    EXPECT_THROW(fIni.Save(Path(u"no/such/folder.ini"_s), true), TFileError);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(TQvIniFileTest, UnreadableFileThrowsOnLoad)
{
    // Root reads files without read permission.
    if (geteuid() == 0) {
        RunCurrentTestAs(TChildUser::Nobody);
        return;
    }
    WriteBytes(u"s.ini"_s, kExample);
    ASSERT_TRUE(QFile::setPermissions(Path(u"s.ini"_s), QFileDevice::WriteOwner));
    // The file exists but cannot be opened, which is told apart from the 0 for a missing file.
    EXPECT_THROW(fIni.Load(Path(u"s.ini"_s), kHeader), TFileError);
}

TEST_F(TQvIniFileTest, GetByIndexAndCounts)
{
    ASSERT_EQ(LoadBytes("!===== begin Pelorix8 =====\r\n"
                        "Tx1, \"a\"\r\n"
                        "Tx1, \"b\"\r\n"
                        "Tx2 1\r\n"
                        "tx3 1\r\n"
                        "Other 1\r\n"
                        "!===== end Pelorix8 =====\r\n"),
              1);
    // The cast picks the overload that returns a line by its index. The begin line is index 0, so
    // 5 is the last of the six lines.
    EXPECT_EQ(fIni.Get(qint64(5)), u"Other 1"_s);
    // Counts different keys that start with the given text: Tx1 occurs twice but counts once, and
    // with Tx2 that makes 2. The result is not the highest number, since tx3 alone gives 1, and
    // letter case matters here, unlike in Get.
    EXPECT_EQ(fIni.GetMaxCountSeries(u"Tx"_s), 2);
    EXPECT_EQ(fIni.GetMaxCountSeries(u"tx"_s), 1);
    EXPECT_EQ(fIni.GetMaxCountSeries(u"Zz"_s), 0);
    EXPECT_EQ(fIni.GetMaxCountSeries(QString()), -1);
    EXPECT_TRUE(Reports().empty());

    // The valid range is 0 to MaxCount - 1. Outside it the result is an empty text and a
    // program-fix report naming the index and the count.
    EXPECT_EQ(fIni.Get(qint64(6)), QString());
    EXPECT_EQ(fIni.Get(qint64(-1)), QString());
    EXPECT_EQ(Texts(), (QStringList{u"引数N=6がfDataの配列数=6 を超えています\rデバッグ必要"_s,
                                        u"引数N=-1がfDataの配列数=6 を超えています\rデバッグ必要"_s}));
    EXPECT_EQ(Reports()[0].fKind, TIniReport::TKind::ProgramFix);
}

TEST_F(TQvIniFileTest, CompareLineByLine)
{
    TQvIniFile a, b;
    a.SetTop(kHeader);
    b.SetTop(kHeader);
    // Two sections with nothing but the same begin line are equal.
    EXPECT_TRUE(a.Comp(b));
    a.Add(u"k"_s, 1);
    EXPECT_FALSE(a.Comp(b));
    b.Add(u"K"_s, 1);
    // The lines differ in the case of the key alone. Comp treats that as a difference, though Get
    // would find either spelling.
    EXPECT_FALSE(a.Comp(b));
    TQvIniFile c;
    c.SetTop(kHeader);
    c.Add(u"k"_s, 1);
    EXPECT_TRUE(a.Comp(c));
}

} // namespace
