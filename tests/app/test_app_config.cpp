// AppConfig: ini round trips.
#include "protocol/appconfig.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

// Each test gets its own temporary folder, removed with the fixture; path() names a file inside
// it, so no test sees another's ini files.
class AppConfigTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(AppConfigTest, MustExistRefusesMissingFileAndCreatesNothing)
{
    AppConfig config(path("missing.ini"));
    // With the first argument true a missing file is refused: the call fails, reads fall back to
    // the given default and no file is made.
    EXPECT_FALSE(config.iniConfInit(true, false));
    EXPECT_EQ(config.ReadConfig(QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_FALSE(QFile::exists(path("missing.ini")));
}

TEST_F(AppConfigTest, FileIsCreatedOnlyWhenAKeyIsWritten)
{
    {
        // The braces end the object's life before the existence check, so anything it would save
        // at destruction has happened by then.
        AppConfig config(path("new.ini"));
        ASSERT_TRUE(config.iniConfInit(false, false));
    }
    // Opening alone, with nothing written, leaves no file behind.
    EXPECT_FALSE(QFile::exists(path("new.ini")));
    {
        AppConfig config(path("new.ini"));
        ASSERT_TRUE(config.iniConfInit(false, false));
        config.WriteConfig(QStringLiteral("k"), QStringLiteral("v"));
    }
    EXPECT_TRUE(QFile::exists(path("new.ini")));
}

// The texts cover Chinese, Cyrillic with a trailing space, a comma, percent signs and an empty
// string, each of which must come back unchanged.
TEST_F(AppConfigTest, TextsAndIntegersRoundTrip)
{
    const struct
    {
        const char *key;
        QString text;
    } texts[] = {
        {"chinese", QStringLiteral("扫描客户端")},
        {"russian", QStringLiteral("Сканер не подключен ")},
        {"comma", QStringLiteral("a,b")},
        {"list", QStringLiteral("Quelmar.R7700%Quelmar.R7700D%")},
        {"empty", QString()},
    };
    const struct
    {
        const char *key;
        int value;
    } numbers[] = {{"minus", -5}, {"zero", 0}, {"big", 2147483647}};
    {
        AppConfig config(path("round.ini"));
        ASSERT_TRUE(config.iniConfInit(false, false));
        config.beginGroup(QStringLiteral("kivScanSet"));
        for (const auto &t : texts)
            config.WriteConfig(QString::fromLatin1(t.key), t.text);
        for (const auto &n : numbers)
            config.WriteConfig(QString::fromLatin1(n.key), n.value);
        config.endGroup();
    }
    // A second object reads the file anew, so the values checked come from disk, not from the
    // writer's memory.
    AppConfig config(path("round.ini"));
    ASSERT_TRUE(config.iniConfInit(true, false));
    config.beginGroup(QStringLiteral("kivScanSet"));
    for (const auto &t : texts)
        EXPECT_EQ(config.ReadConfig(QString::fromLatin1(t.key), QStringLiteral("x")), t.text) << t.key;
    for (const auto &n : numbers) {
        EXPECT_EQ(config.ReadConfig(QString::fromLatin1(n.key), 7), n.value) << n.key;
        // Integers also read back as text: -5 gives "-5", 2147483647 gives "2147483647".
        EXPECT_EQ(config.ReadConfig(QString::fromLatin1(n.key), QString()), QString::number(n.value));
    }
    EXPECT_EQ(config.ReadConfig(QStringLiteral("absent"), 42), 42);
    // The default applies only to an absent key: a stored text that is not a number reads as 0,
    // not 42.
    EXPECT_EQ(config.ReadConfig(QStringLiteral("chinese"), 42), 0);
    // Five texts and three numbers make eight keys; the empty text counts as a stored key.
    EXPECT_EQ(config.allKeys().size(), int(std::size(texts) + std::size(numbers)));
    config.endGroup();

    // Stored as UTF-8 text, not escaped.
    QFile file(path("round.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    EXPECT_TRUE(raw.contains(QStringLiteral("扫描客户端").toUtf8()));
    EXPECT_TRUE(raw.contains("minus=-5"));
}

TEST_F(AppConfigTest, RemoveFirstStartsANewFile)
{
    {
        AppConfig config(path("tpl.ini"));
        ASSERT_TRUE(config.iniConfInit(false, false));
        config.WriteConfig(QStringLiteral("old"), QStringLiteral("1"));
    }
    {
        AppConfig config(path("tpl.ini"));
        // The second argument true starts from an empty file, so "old" is gone and only "new"
        // remains.
        ASSERT_TRUE(config.iniConfInit(false, true));
        config.WriteConfig(QStringLiteral("new"), QStringLiteral("2"));
    }
    AppConfig config(path("tpl.ini"));
    ASSERT_TRUE(config.iniConfInit(true, false));
    EXPECT_EQ(config.allKeys(), QStringList{QStringLiteral("new")});
}

// Without iniConfInit the object writes nothing, every read gives its default (here 9) and no file
// appears.
TEST_F(AppConfigTest, UnopenedObjectReadsDefaultsAndWritesNothing)
{
    AppConfig config(path("never.ini"));
    config.beginGroup(QStringLiteral("g"));
    config.WriteConfig(QStringLiteral("k"), 3);
    EXPECT_EQ(config.ReadConfig(QStringLiteral("k"), 9), 9);
    EXPECT_TRUE(config.allKeys().isEmpty());
    config.endGroup();
    EXPECT_FALSE(QFile::exists(path("never.ini")));
}
