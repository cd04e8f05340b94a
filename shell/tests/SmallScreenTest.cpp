#include "shell/tests/TestApplication.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

using SmallScreen = TShownForm1;

// On a screen of 320 × 240 the window at its stored position would leave the field and every key
// off the screen; it starts at the screen's top-left corner instead, at its stored size.
TEST_F(SmallScreen, WindowStartsWhereTheFieldAndKeysAreOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(QRect(0, 0, 320, 240), screen);
    EXPECT_EQ(QRect(QPoint(0, 0), DesignedOuterGeometry.size()), Form.frameGeometry());
    for (QWidget* control : Form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QLineEdit*>(control) == nullptr && qobject_cast<QPushButton*>(control) == nullptr)
            continue;
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_TRUE(screen.contains(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())));
    }
}

}  // namespace
