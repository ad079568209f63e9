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

// The folder of tests/data (set by CTest; falls back to the source tree next to the binary's build).
inline QString TestDataPath(const QString& name)
{
    const QByteArray dir = qgetenv("PELORIX8_TEST_DATA");
    return QDir(QString::fromLocal8Bit(dir)).filePath(name);
}
