#pragma once
// A fresh temporary folder per test, removed afterwards, and the path of the shared test data.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TTempDirTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return fDir.filePath(name); }

    void WriteBytes(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray ReadBytes(const QString& name) const
    {
        QFile file(Path(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    QTemporaryDir fDir;
};

// A path the build gives the tests, unless the environment overrides it.
inline QString TestSetting(const char* variable, const char* builtIn)
{
    const QByteArray fromEnv = qgetenv(variable);
    return fromEnv.isEmpty() ? QString::fromUtf8(builtIn) : QString::fromLocal8Bit(fromEnv);
}

// A file of tests/data.
inline QString TestDataPath(const QString& name)
{
    return QDir(TestSetting("PELORIX8_TEST_DATA", PELORIX8_TEST_DATA_DIR)).filePath(name);
}

// The pelorix8-cli of this build.
inline QString CliPath()
{
    return TestSetting("PELORIX8_CLI", PELORIX8_CLI_PATH);
}
