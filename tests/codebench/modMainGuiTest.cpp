#include "forms/modMainGui.h"

#include "CodebenchTestSupport.h"

#include <QCoreApplication>

using namespace nuv;

namespace
{
/// A data module that only builds its image lists; no start-up runs.
class TTestModule : public TdmMainGui
{
  public:
    using TdmMainGui::RetrieveApplicationExeName;
};
} // namespace

TEST(MainDataModule, ThreeImageListsOfTwelvePicturesAndTheRunningProgram)
{
    EXPECT_EQ(dmMainGui(), nullptr);
    EXPECT_TRUE(nuvImage(iiOpen).isNull());
    {
        TTestModule LModule;
        EXPECT_EQ(dmMainGui(), &LModule);
        for (const TnuvImageList* LList : {&LModule.ilEnabled, &LModule.ilDisabled, &LModule.ilHot})
        {
            ASSERT_EQ(LList->size(), 12);
            for (const QIcon& LIcon : *LList)
                EXPECT_EQ(LIcon.pixmap(16, 16).size(), QSize(16, 16));
        }
        // The disabled pictures are drawn differently from the normal ones.
        EXPECT_NE(LModule.ilEnabled.at(iiOpen).pixmap(16, 16).toImage(),
                  LModule.ilDisabled.at(iiOpen).pixmap(16, 16).toImage());
        EXPECT_FALSE(nuvImage(iiOpen).isNull());
        EXPECT_EQ(LModule.RetrieveApplicationExeName(), FromQt(QCoreApplication::applicationFilePath()));
    }
    EXPECT_EQ(dmMainGui(), nullptr);
}

TEST(MainDataModule, QtKeyStateAnswersForHeldKeys)
{
    nuvInstallQtKeyState();
    EXPECT_FALSE(QueryKeyPressedStatus(VK_SHIFT)); // nothing is held on the offscreen platform
    EXPECT_FALSE(QueryKeyPressedStatus(0x41));
    SetKeyStateFunction({});
}
