// The English window: the translation covers every text, keeps what the program fills into each,
// reaches every control of the windows, and leaves the files the program writes as they are.
#include "gui/MainFixture.h"

#include "capture/TQvGpibMon_v001.h"
#include "dialogs/ChannelMap_v001.h"
#include "dialogs/Option_v001.h"
#include "dialogs/Service_v001.h"
#include "platform/qt/TUiLanguage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Hiragana, katakana, CJK ideographs and full-width forms: what a Japanese text is made of.
bool HasJapanese(const QString& text)
{
    static const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(japanese);
}

// What a text needs kept by its translation: the %n places, an access key, the line breaks.
QString Shape(const QString& text)
{
    // One digit is taken after the percent sign, so a place such as %12 would count as %1.
    static const QRegularExpression place(QStringLiteral("%[0-9]"));
    QStringList places;
    for (const QRegularExpressionMatch& match : place.globalMatch(text))
        places << match.captured();
    // Sorted, because a translation may put its places in another order: "%2 of %1" and "%1: %2"
    // both give "%1,%2". A place used twice stays in the list twice, so dropping one of them still
    // shows.
    places.sort();
    QString shape = places.join(u',');
    // A doubled && is a literal ampersand and no access key, so both of its characters are taken
    // off: "Save && &Quit" has 3 - 2 * 1 = 1 key. arg() works on the new piece before it is
    // appended; called on `shape` itself, it would fill in the "%1" collected from the text.
    shape += QStringLiteral(" keys=%1").arg(text.count(u'&') - 2 * text.count(QStringLiteral("&&")));
    shape += QStringLiteral(" breaks=%1/%2").arg(text.count(u'\r')).arg(text.count(u'\n'));
    return shape;
}

// One message element. fType holds the type attribute of its translation and is empty for a
// finished one; Qt's tools write "unfinished" there, for example.
struct TMessage {
    QString fContext;
    QString fSource;
    QString fTranslation;
    QString fType;
};

// The messages of a .ts file; a line break inside a text is written <byte value="xd"/> for CR.
std::vector<TMessage> ReadTs(const QString& path)
{
    QFile file(path);
    // An ASSERT cannot stand in a function that returns a value, so a failed open is only recorded
    // here; the caller's check on the number of messages stops the test.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    std::vector<TMessage> messages;
    QString context;
    // The field that character data goes to, null outside source and translation. It points into
    // the last element of `messages`, so it must not be used after the next push_back; the end tag
    // clears it before that.
    QString* text = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // The name element is read whole by readElementText, so its characters never reach
            // `text`. A byte element adds one character to the open field: "xd" loses its x and is
            // read in base 16, giving 13.
            const auto name = xml.name();
            if (name == QLatin1String("name"))
                context = xml.readElementText();
            else if (name == QLatin1String("message"))
                messages.push_back({context, {}, {}, {}});
            else if (name == QLatin1String("source"))
                text = &messages.back().fSource;
            else if (name == QLatin1String("translation")) {
                text = &messages.back().fTranslation;
                messages.back().fType = xml.attributes().value(QLatin1String("type")).toString();
            } else if (name == QLatin1String("byte") && text)
                text->append(QChar(xml.attributes().value(QLatin1String("value")).mid(1).toInt(nullptr, 16)));
        } else if (xml.isCharacters() && text) {
            // Appended, not assigned: a byte element splits the text around it into several
            // pieces.
            text->append(xml.text());
        } else if (xml.isEndElement() && (xml.name() == QLatin1String("source") || xml.name() == QLatin1String("translation"))) {
            // Only the end of the field itself closes it. The end of a byte element must not, or
            // the rest of the text after a line break would be lost.
            text = nullptr;
        }
    }
    // atEnd() is also true after a parse error, so without this check a damaged file would pass
    // for a short one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

TEST(TranslationFile, EveryTextIsTranslatedAndKeepsItsPlacesKeysAndBreaks)
{
    const std::vector<TMessage> messages = ReadTs(QStringLiteral(PELORIX8_TS_FILE));
    // Guards the loop below, which would pass with nothing checked if no messages were read.
    ASSERT_GT(messages.size(), 90u);
    for (const TMessage& m : messages) {
        SCOPED_TRACE((m.fContext + u' ' + m.fSource).toStdString());
        EXPECT_TRUE(m.fType.isEmpty()) << "translation marked " << m.fType.toStdString();
        EXPECT_FALSE(m.fTranslation.isEmpty());
        EXPECT_FALSE(HasJapanese(m.fTranslation)) << m.fTranslation.toStdString();
        // "ファイル (&F)" and "&File", for example, both give " keys=1 breaks=0/0".
        EXPECT_EQ(Shape(m.fTranslation).toStdString(), Shape(m.fSource).toStdString()) << m.fTranslation.toStdString();
    }
}

class TLanguageTest : public TMainWindowTest {
protected:
    void TearDown() override
    {
        // TearDown runs even when an ASSERT has left the test early, so the next test starts in
        // Japanese again.
        TUiLanguage::Install(TUiLanguage::kJapanese);
        TMainWindowTest::TearDown();
    }

    // Every text `root` shows: menus and their commands, captions, labels, buttons and tool tips.
    static QStringList Texts(QWidget* root)
    {
        QStringList texts{root->windowTitle()};
        // findChildren searches all levels below `root` but leaves out `root` itself, which is why
        // its title is taken separately.
        for (QAction* action : root->findChildren<QAction*>())
            texts << action->text();
        for (QMenu* menu : root->findChildren<QMenu*>())
            texts << menu->title();
        for (QLabel* label : root->findChildren<QLabel*>())
            texts << label->text();
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
            texts << button->text();
        for (QWidget* widget : root->findChildren<QWidget*>())
            texts << widget->toolTip();
        // Only the first entry of a box is looked at. A box without entries gives an empty string,
        // removed below.
        for (QComboBox* box : root->findChildren<QComboBox*>())
            texts << box->itemText(0);
        // Without the empty strings, the size of the list tells how many real texts were found.
        texts.removeAll(QString());
        return texts;
    }

    static QStringList MenuTitles(TForm1& form)
    {
        QStringList titles;
        for (QAction* action : form.ActionMainMenuBar1->actions())
            titles << action->text();
        return titles;
    }
};

TEST_F(TLanguageTest, EnglishReachesEveryTextOfTheWindowsAndJapaneseComesBack)
{
    ASSERT_TRUE(TUiLanguage::Install(TUiLanguage::kEnglish));
    TForm1& form = Form();
    EXPECT_EQ(MenuTitles(form), QStringList({"&File", "&View", "&Tools", "&Help"}));
    EXPECT_EQ(form.Menu_Tool_Service->text(), QStringLiteral("&Service Mode"));
    EXPECT_EQ(LogLines(), QStringList{"Menu \"File\" > \"Run\" starts the GPIB monitor."});

    TServiceSettings settings;
    TForm2 service(form.Capture(), settings, form.pos(), QString());
    // Without an adapter the Option dialog tells so in a box, in English too.
    TForm3 option(form.Link(), form.QvUsbEp1(), TOptionPlace{form.pos(), QSize(1920, 1080), 0, 0});
    // A recording whose channels say nothing: the dialog names the lines still without one.
    std::array<int, kGpibLineCount> none;
    // The array has no defined content until it is filled; -1 leaves each line without a channel.
    none.fill(-1);
    TChannelMapDialog channelMap(QStringLiteral("bus.sr"), {QStringLiteral("D0"), QStringLiteral("D1")}, none);
    QStringList texts = Texts(&form) + Texts(&service) + Texts(&option) + Texts(&channelMap) + fUi.Texts();
    // Without a recorded box, the adapter message would be missing from `texts` and go unchecked.
    EXPECT_FALSE(fUi.fBoxes.empty());
    EXPECT_GT(texts.size(), 60);
    for (const QString& text : std::as_const(texts))
        EXPECT_FALSE(HasJapanese(text)) << text.toStdString();

    // `form` must not be used after this; Form() below gives a new window, built under Japanese.
    fForm.reset();
    ASSERT_TRUE(TUiLanguage::Install(TUiLanguage::kJapanese));
    EXPECT_EQ(MenuTitles(Form()), QStringList({"ファイル (&F)", "表示 (&V)", "ツール (&T)", "ヘルプ (&H)"}));
}

TEST_F(TLanguageTest, NoControlOfTheOptionDialogRunsIntoAnotherInEitherLanguage)
{
    for (const QString& language : {TUiLanguage::kJapanese, TUiLanguage::kEnglish}) {
        SCOPED_TRACE(language.toStdString());
        ASSERT_TRUE(TUiLanguage::Install(language));
        TForm1& form = Form();
        TForm3 option(form.Link(), form.QvUsbEp1(), TOptionPlace{form.pos(), QSize(1920, 1080), 0, 0});
        option.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&option));
        std::vector<QWidget*> controls;
        for (QWidget* widget : option.findChildren<QWidget*>()) {
            // isVisible() needs every parent shown too, hence show() above. Containers are left
            // out, since they naturally overlap what they hold.
            if (widget->isVisible() && (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)
                                        || qobject_cast<QLineEdit*>(widget)))
                controls.push_back(widget);
        }
        ASSERT_GT(controls.size(), 20u);
        for (QWidget* a : controls) {
            // Controls can have different parents, so their positions are compared in the dialog's
            // coordinates.
            const QRect outer(a->mapTo(&option, QPoint(0, 0)), a->size());
            // A caption must fit its label, check box or radio button (a push button's hint is a
            // style's minimum width).
            if (qobject_cast<QLabel*>(a) || qobject_cast<QCheckBox*>(a) || qobject_cast<QRadioButton*>(a)) {
                EXPECT_GE(a->width(), a->sizeHint().width()) << a->objectName().toStdString();
            }
            for (QWidget* b : controls) {
                // a < b takes each pair once and no control with itself. A control lying inside
                // its direct parent is no collision.
                if (a < b && a->parentWidget() != b && b->parentWidget() != a) {
                    const QRect other(b->mapTo(&option, QPoint(0, 0)), b->size());
                    // Touching edges are allowed: a control 10 wide at x = 0 ends at pixel 9 and
                    // does not meet one starting at 10.
                    EXPECT_FALSE(outer.intersects(other))
                        << a->objectName().toStdString() << " runs into " << b->objectName().toStdString();
                }
            }
        }
        fForm.reset();
        fUi.fBoxes.clear();
    }
}

TEST_F(TLanguageTest, FilesAndLogLinesAreTheSameInEitherLanguageButTheStopInstruction)
{
    struct TOutcome {
        QByteArray fSettings;
        QByteArray fMacro;
        QStringList fLog;
    };
    // One whole session in a language: run, save the macro, close. What it leaves behind is
    // removed at the end, so that both sessions start alike.
    auto runIn = [this](const QString& language) {
        EXPECT_TRUE(TUiLanguage::Install(language));
        AdapterFromFile(QStringLiteral("hp33120a-idn.sys"));
        TForm1& form = Form();
        form.Memo2->setPlainText(QStringLiteral("*IDN?\n"));
        RunToEnd(form);
        TOutcome outcome;
        outcome.fLog = LogLines();
        // The answer has to be queued before the command is triggered, as the file dialog takes it
        // from there.
        fDialogs.fAnswers.push_back({Path(QStringLiteral("macro.mac"))});
        form.Menu_SaveAs_TxMac->trigger();
        outcome.fMacro = ReadBytes(QStringLiteral("macro.mac"));
        // Closing writes the settings, so the file is read only afterwards.
        EXPECT_TRUE(form.close());
        outcome.fSettings = ReadBytes(QStringLiteral("Pelorix8.ini"));
        fForm.reset();
        SetMpusbBackend(nullptr);
        // A new window reads this file at its start; left in place, it would hand the first
        // session's settings to the second.
        QFile::remove(IniPath());
        return outcome;
    };
    const TOutcome japanese = runIn(TUiLanguage::kJapanese);
    const TOutcome english = runIn(TUiLanguage::kEnglish);
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join(u'|').toStdString();
    // The log's lines are the same but for the first, the instruction for stopping the run.
    ASSERT_GT(japanese.fLog.size(), 5);
    EXPECT_EQ(japanese.fLog[0], QStringLiteral("[ESC]キーを押すと停止します。"));
    EXPECT_EQ(english.fLog[0], QStringLiteral("Hold down the [ESC] key to stop."));
    EXPECT_EQ(english.fLog.mid(1), japanese.fLog.mid(1));
    // Fixes the Japanese heading in the file, so the comparison below proves that the English
    // session writes it too, not merely that both agree.
    EXPECT_TRUE(japanese.fMacro.startsWith(AnsiText::Encode(QStringLiteral("*** 送信 マクロ ***"))));
    EXPECT_EQ(english.fMacro, japanese.fMacro);
    // Install() switches the texts without changing the saved choice, so the English session also
    // writes "ja".
    EXPECT_TRUE(japanese.fSettings.contains("fLang \"ja\""));
    EXPECT_EQ(english.fSettings, japanese.fSettings);
}

} // namespace
