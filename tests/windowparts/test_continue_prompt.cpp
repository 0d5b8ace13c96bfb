// The continue-scanning prompt: one window per process, frameless and
// application-modal with the shared style; its answer leaves once it is
// hidden, a close by the window manager counts as finishing; its texts come
// from the translator file beside the program, the Chinese sources without.
#include "common/wekcommon.h"
#include "formScanContiue.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

namespace {

const char *kChildSwitch = "KIV_TEST_PROMPT_CHILD";

struct answer
{
    QString text;
    bool visible;
};

class ContinuePrompt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wekCommon::setLanguageShow(QStringLiteral("english"));
        prompt = formScanContiue::getInstance();
        connection = QObject::connect(prompt, &formScanContiue::sendUiChooseResult, [this](QString text) {
            answers.append({text, prompt->isVisible()});
        });
    }
    void TearDown() override { QObject::disconnect(connection); }

    QPushButton *button(const char *name) { return prompt->findChild<QPushButton *>(QString::fromLatin1(name)); }

    formScanContiue *prompt = nullptr;
    QMetaObject::Connection connection;
    QVector<answer> answers;
};

TEST_F(ContinuePrompt, IsOneFramelessModalWindowOfFixedSize)
{
    EXPECT_EQ(formScanContiue::getInstance(), prompt);
    EXPECT_TRUE(prompt->isHidden());
    EXPECT_EQ(prompt->objectName(), QStringLiteral("formScanContiue"));
    EXPECT_EQ(prompt->minimumSize(), QSize(667, 323));
    EXPECT_EQ(prompt->maximumSize(), QSize(667, 323));
    EXPECT_TRUE(prompt->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(prompt->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(prompt->testAttribute(Qt::WA_ShowModal));
    // The shared style sheet's first colour is the window's button colour.
    EXPECT_EQ(prompt->palette().color(QPalette::Button), QColor(QStringLiteral("#EAF7FF")));
    EXPECT_FALSE(prompt->styleSheet().isEmpty());
    // The English translator file lies beside the tests.
    EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Continue scanning"));
    EXPECT_EQ(button("btnScanNo")->text(), QStringLiteral("Finish scanning"));
}

TEST_F(ContinuePrompt, AnswersLeaveOnceTheWindowIsHidden)
{
    prompt->show();
    button("btnScanYes")->click();
    prompt->show();
    button("btnScanNo")->click();

    // The window manager closes it: the task must not stay paused.
    prompt->show();
    QCloseEvent managerClose;
    QSpontaneKeyEvent::setSpontaneous(&managerClose);
    // As QTest delivers spontaneous events: notify keeps the flag, sendEvent clears it.
    QCoreApplication::instance()->notify(prompt, &managerClose);
    EXPECT_TRUE(prompt->isHidden());

    // Closed by the program itself: no answer.
    prompt->show();
    prompt->close();

    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers[0].text, QStringLiteral("scanContinue"));
    EXPECT_EQ(answers[1].text, QStringLiteral("scanEnd"));
    EXPECT_EQ(answers[2].text, QStringLiteral("scanEnd"));
    for (const answer &a : answers)
        EXPECT_FALSE(a.visible);
    EXPECT_TRUE(prompt->isHidden());
}

// A copy of this program in a folder without translator files shows the
// form's Chinese texts although the language is English.
TEST(ContinuePromptTexts, WithoutTheTranslatorFileTheChineseTextsShow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("prompt-probe"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildSwitch), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(copy, {QStringLiteral("--gtest_filter=ContinuePromptChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("TITLE 继续扫描\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("LABEL 玻璃平台是否继续扫描...........\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("YES (重新放入纸张)继续扫描\n"))) << output.toStdString();
}

TEST(ContinuePromptChild, PrintsItsTexts)
{
    if (!qEnvironmentVariableIsSet(kChildSwitch))
        GTEST_SKIP() << "runs only as the child of WithoutTheTranslatorFileTheChineseTextsShow";
    wekCommon::setLanguageShow(QStringLiteral("english"));
    formScanContiue *prompt = formScanContiue::getInstance();
    std::printf("TITLE %s\n", prompt->windowTitle().toUtf8().constData());
    std::printf("LABEL %s\n", prompt->findChild<QLabel *>(QStringLiteral("label"))->text().toUtf8().constData());
    std::printf("YES %s\n",
                prompt->findChild<QPushButton *>(QStringLiteral("btnScanYes"))->text().toUtf8().constData());
    std::fflush(stdout);
}

} // namespace
