// Round trips with random content from fixed seeds: a capture saved as system data and loaded
// again, and settings written to a settings file and read back, must come back exactly.
#include "capture/TQvGpibMon_v001.h"
#include "settings/TQvIniFile_v002.h"
#include "support/TCaptureRecords.h"
#include "support/TRecordingUiServices.h"
#include "support/TTempDir.h"

#include <QSet>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <variant>

namespace {

class RoundTripTest : public TTempDirTest {
protected:
    TRecordingUiServices fUi;
};

// ---- Captures ---------------------------------------------------------------------------------

std::vector<TRecordSpec> RandomCapture(std::mt19937& rng)
{
    // The kinds the program treats specially, and any other byte as a continuation record.
    static const quint8 kKinds[] = {1, 5, 10, 11, 12, 2};
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> records(0, 40);
    std::uniform_int_distribution<int> length(0, 60);
    std::uniform_int_distribution<int> pick(0, 8);
    std::vector<TRecordSpec> capture;
    const int count = records(rng);
    for (int i = 0; i < count; ++i) {
        const int p = pick(rng);
        const quint8 mode = p < 6 ? kKinds[p] : quint8(byte(rng));
        const int n = length(rng);
        QByteArray dat(n, '\0');
        QByteArray cnt(n, '\0');
        for (int j = 0; j < n; ++j) {
            dat[j] = char(byte(rng));
            // State bytes mostly as the bus gives them (the five lines), now and then any byte.
            cnt[j] = char(pick(rng) == 0 ? byte(rng) : byte(rng) & 0x1F);
        }
        capture.push_back({mode, dat, cnt});
    }
    return capture;
}

TEST_F(RoundTripTest, RandomCapturesComeBackFromTheSystemDataFile)
{
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<int> address(0, 31);
    int empty = 0;
    for (int round = 0; round < 300; ++round) {
        const std::vector<TRecordSpec> capture = RandomCapture(rng);
        const quint8 own = quint8(address(rng));
        TQvGpibMon saved;
        saved.SetMyAds(own);
        AddRecords(saved, capture);
        const QString path = Path(QStringLiteral("round.sys"));
        saved.SaveSys(path);

        TQvGpibMon loaded;
        loaded.SetMyAds(own);
        loaded.AddI(12);
        const TOutcome<TLoadSys> outcome = loaded.LoadSys(path);
        // TxEnb too: loading sets it from the bytes, as the run did.
        EXPECT_EQ(RecordsOf(loaded), RecordsOf(saved)) << "round " << round;
        // An empty capture is an empty file, which is not taken for system data.
        EXPECT_EQ(outcome.fCode, capture.empty() ? TLoadSys::NotSystemData : TLoadSys::Loaded) << "round " << round;
        empty += capture.empty();
    }
    EXPECT_TRUE(fUi.fBoxes.empty());
    EXPECT_GT(empty, 0);
}

// ---- Settings ---------------------------------------------------------------------------------

// Characters a setting's text may hold: all of printable ASCII but the double quote (which
// nothing escapes), blanks at either end, tabs, and Japanese text of the code page.
QString RandomText(std::mt19937& rng)
{
    static const QString kJapanese = QString::fromUtf8("送信マクロ設定データ受信のアイウエオ０１２ａｂｃ＊～・「」");
    std::uniform_int_distribution<int> length(0, 30);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> ascii(0x20, 0x7E);
    std::uniform_int_distribution<int> japanese(0, int(kJapanese.size()) - 1);
    QString text;
    const int n = length(rng);
    for (int i = 0; i < n; ++i) {
        const int k = kind(rng);
        if (k < 6) {
            QChar c(ascii(rng));
            text += c == u'"' ? QChar(u'\'') : c;
        } else if (k < 9) {
            text += kJapanese[japanese(rng)];
        } else {
            text += i % 2 ? QChar(u'\t') : QChar(u' ');
        }
    }
    return text;
}

// A double that its 15-digit text gives back exactly: built from such a text.
double RandomDouble(std::mt19937& rng)
{
    std::uniform_int_distribution<qint64> mantissa(-999999999999999, 999999999999999);
    std::uniform_int_distribution<int> exponent(-300, 290);
    const std::string text = std::to_string(mantissa(rng)) + "e" + std::to_string(exponent(rng));
    return std::strtod(text.c_str(), nullptr);
}

using TValue = std::variant<qint32, qint64, qint8, bool, double, QString>;

TValue RandomValue(std::mt19937& rng)
{
    static const qint32 kInts[] = {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), 0, -1, 1};
    static const qint64 kInt64s[] = {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 0, -1};
    std::uniform_int_distribution<int> kind(0, 7);
    std::uniform_int_distribution<int> extreme(0, 9);
    switch (kind(rng)) {
    case 0: {
        const int e = extreme(rng);
        return e < 5 ? kInts[e] : qint32(std::uniform_int_distribution<qint32>()(rng));
    }
    case 1: {
        const int e = extreme(rng);
        return e < 4 ? kInt64s[e] : std::uniform_int_distribution<qint64>()(rng);
    }
    case 2:
        return qint8(std::uniform_int_distribution<int>(-128, 127)(rng));
    case 3:
        return bool(extreme(rng) % 2);
    case 4:
        return RandomDouble(rng);
    default:
        return RandomText(rng);
    }
}

// Reads `key` back with the overload of the value's type.
TValue ReadBack(TQvIniFile& ini, const QString& key, const TValue& like, bool& ok)
{
    return std::visit(
        [&](const auto& v) -> TValue {
            std::decay_t<decltype(v)> got{};
            ok = ini.Get(key, got);
            return got;
        },
        like);
}

std::string Describe(const TValue& value)
{
    return std::visit(
        [](const auto& v) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>)
                return '"' + v.toStdString() + '"';
            else
                return std::to_string(v);
        },
        value);
}

TEST_F(RoundTripTest, RandomSettingsComeBackFromTheSettingsFile)
{
    std::mt19937 rng(1379);
    std::uniform_int_distribution<int> keyCount(0, 25);
    std::uniform_int_distribution<int> seriesLength(0, 12);
    std::uniform_int_distribution<int> letter(0, 25);
    for (int round = 0; round < 150; ++round) {
        // Keys: one word each, unique regardless of letter case, none a prefix of the series marker.
        std::vector<std::pair<QString, TValue>> settings;
        QSet<QString> used{QStringLiteral("TXMACRO")};
        const int keys = keyCount(rng);
        while (int(settings.size()) < keys) {
            QString key = QStringLiteral("f");
            for (int i = 0, n = 1 + letter(rng) % 12; i < n; ++i)
                key += QChar((i % 3 ? u'a' : u'A') + letter(rng));
            key += QString::number(settings.size());
            if (used.contains(key.toUpper()))
                continue;
            used.insert(key.toUpper());
            settings.emplace_back(key, RandomValue(rng));
        }
        QStringList series;
        for (int i = 0, n = seriesLength(rng); i < n; ++i)
            series << RandomText(rng);

        TQvIniFile out;
        out.SetTop(QStringLiteral("Pelorix8"));
        for (const auto& setting : settings)
            std::visit([&](const auto& v) { out.Add(setting.first, v); }, setting.second);
        for (const QString& member : series)
            out.Adds(QStringLiteral("TxMacro"), member);
        const QString path = Path(QStringLiteral("round.ini"));
        ASSERT_TRUE(out.Save(path, true));

        TQvIniFile in;
        ASSERT_EQ(in.Load(path, QStringLiteral("Pelorix8")), 1) << "round " << round;
        // Keys in any order: read backwards.
        for (auto it = settings.rbegin(); it != settings.rend(); ++it) {
            bool ok = false;
            const TValue got = ReadBack(in, it->first, it->second, ok);
            EXPECT_TRUE(ok) << it->first.toStdString();
            EXPECT_EQ(got, it->second) << it->first.toStdString() << ": wrote " << Describe(it->second)
                                       << ", read " << Describe(got);
        }
        QStringList members;
        QString member;
        while (in.Gets(QStringLiteral("TxMacro"), member) == 1)
            members << member;
        EXPECT_EQ(members, series) << "round " << round;
        EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('|').toStdString();
        fUi.fBoxes.clear();
    }
}

} // namespace
