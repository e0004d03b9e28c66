/*
 * Loads the window's size, position, column widths and splitter places from the settings, keeps
 * the splitters in line with the chosen resize mode, and writes the values back when the window
 * closes. Lengths are stored in twips and used in pixels, and TwipsValue carries both.
 * readWindowSettings needs the panes and has to run before the first show, because showEvent
 * places the splitters from what it read. From then on m_shown lets resizeEvent move them, guided
 * by m_risizeMode and the ratios that applySplitterMode last measured. closeEvent ends the path by
 * calling writeWindowSettings once.
 */
#include "MainWindow.h"
#include "QtText.h"

#include "FileOperations.h"
#include "HistoryDialog.h"
#include "JobCommands.h"
#include "MainWindowMessages.h"
#include "MainWindowVersion.h"
#include "OptionsDialog.h"
#include "ReportViewer.h"
#include "core/Paths.h"
#include "jobs/History.h"
#include "jobs/MenuStates.h"
#include "jobs/PaneList.h"
#include "settings/Locations.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace dorvan::ui {

namespace {

constexpr int kTwipsPerPixel = 15;
// 2040 / 15 = 136 pixels for the first part of each pane's splitter.
constexpr int kDefaultSplitLR = 2040; // twips
// 5265 / 15 = 351 pixels for the panes above the result list.
constexpr int kDefaultSplitM = 5265;  // twips

// A number stored in twips, or nothing when missing or not a number.
TwipsValue readTwips(const char *name)
{
    // Starts with an empty text and -1 pixels, which the callers take as no stored value.
    TwipsValue v;
    const std::string text = settings::ReadSetting("Settings", name, "");
    bool ok = false;
    const double twips = QString::fromStdString(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(twips) || std::fabs(twips) > 1e7)
        return v;
    v.stored = text;
    v.pixels = static_cast<int>(std::lround(twips / kTwipsPerPixel));
    return v;
}

// The screen font: the stored family when it is installed, else the first
// installed Japanese family, else the application's font.
QFont screenFont(const std::string &name, int size)
{
    QFont font = QApplication::font();
    const QStringList families = QFontDatabase::families();
    const QString wanted = QString::fromStdString(name);
    if (families.contains(wanted)) {
        font.setFamily(wanted);
    } else {
        for (const char *candidate : {"Noto Sans CJK JP", "Noto Sans JP", "IPAPGothic", "IPAGothic",
                                      "VL PGothic", "TakaoPGothic", "Droid Sans Japanese"}) {
            if (families.contains(QString::fromLatin1(candidate))) {
                font.setFamily(QString::fromLatin1(candidate));
                break;
            }
        }
    }
    // A size outside 1 to 99, such as 0, leaves the application's point size in force.
    if (size > 0 && size < 100)
        font.setPointSize(size);
    return font;
}

} // namespace

std::string TwipsValue::textFor(int currentPixels) const
{
    // Comparing in pixels avoids drift: a stored 2047 reads as 136 pixels and, if still 136, goes
    // back as 2047 and not as 136 * 15 = 2040. At 137 pixels the result is 2055.
    if (!stored.empty() && currentPixels == pixels)
        return stored;
    return std::to_string(static_cast<long>(currentPixels) * kTwipsPerPixel);
}

void DorvanF0::readWindowSettings()
{
    m_left = readTwips("MainLeft");
    m_top = readTwips("MainTop");
    m_width = readTwips("MainWidth");
    m_height = readTwips("MainHeight");
    const char *cols[4] = {"ColWidthOld1", "ColWidthOld2", "ColWidthNew1", "ColWidthNew2"};
    for (size_t i = 0; i < 4; ++i)
        m_colWidths[i] = readTwips(cols[i]);
    // Only kept here; showEvent applies them, since the splitters have no final sizes before the
    // window is shown.
    m_splitL = readTwips("SplitterL");
    m_splitR = readTwips("SplitterR");
    m_splitM = readTwips("SplitterM");
    const std::string mode = settings::ReadSetting("Settings", "RisizeMode", "");
    if (!mode.empty()) {
        const long m = settings::leadingNumber(mode);
        // A number outside 0 to 2 falls back to KeepRatios, so the cast yields a named mode. A
        // missing setting leaves the mode as it is.
        m_risizeMode = m >= 0 && m <= 2 ? static_cast<SplitterMode>(m) : SplitterMode::KeepRatios;
    }

    // Size and position clamped to the screen; where the platform places
    // windows itself (Wayland) the position is neither applied nor written.
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    int w = m_width.pixels > 0 ? m_width.pixels : width();
    int h = m_height.pixels > 0 ? m_height.pixels : height();
    // std::clamp requires an upper bound no smaller than the lower one; the inner std::max keeps
    // to that on a very small screen.
    w = std::clamp(w, 200, std::max(200, area.width()));
    h = std::clamp(h, 150, std::max(150, area.height()));
    resize(w, h);
    if (QGuiApplication::platformName() != QLatin1String("wayland") && m_left.pixels != -1 &&
        m_top.pixels != -1) {
        // On an area from 0 to 1919, a window 800 wide may start at 1119 at most, so a stored
        // 30000 twips (2000 pixels) lands there. For a window as wide as the area the bound falls
        // back to the left edge.
        const int x =
            std::clamp(m_left.pixels, area.left(), std::max(area.left(), area.right() - w));
        const int y = std::clamp(m_top.pixels, area.top(), std::max(area.top(), area.bottom() - h));
        move(x, y);
    }
    pane(0)->setColumnWidths(m_colWidths[0].pixels, m_colWidths[1].pixels);
    pane(1)->setColumnWidths(m_colWidths[2].pixels, m_colWidths[3].pixels);
}

void DorvanF0::writeWindowSettings()
{
    // The geometry of a minimised, maximised or full-screen window is not its normal one, so the
    // values stored earlier stay untouched.
    if (!isMinimized() && !isMaximized() && !isFullScreen()) {
        const bool placed = QGuiApplication::platformName() != QLatin1String("wayland");
        if (placed) {
            settings::WriteSetting("Settings", "MainLeft", m_left.textFor(pos().x()));
            settings::WriteSetting("Settings", "MainTop", m_top.textFor(pos().y()));
        }
        settings::WriteSetting("Settings", "MainWidth", m_width.textFor(width()));
        settings::WriteSetting("Settings", "MainHeight", m_height.textFor(height()));
        const char *cols[4] = {"ColWidthOld1", "ColWidthOld2", "ColWidthNew1", "ColWidthNew2"};
        // i / 2 selects the pane and i % 2 the column: i = 2 is pane 1, column 0, stored as
        // ColWidthNew1.
        for (size_t i = 0; i < 4; ++i)
            settings::WriteSetting(
                "Settings", cols[i],
                m_colWidths[i].textFor(
                    pane(static_cast<int>(i / 2))->columnWidth(static_cast<int>(i % 2))));
        settings::WriteSetting("Settings", "RisizeMode", static_cast<int>(m_risizeMode));
        settings::WriteSetting("Settings", "SplitterL",
                               m_splitL.textFor(pane(0)->splitter()->sizes().value(0)));
        settings::WriteSetting("Settings", "SplitterR",
                               m_splitR.textFor(pane(1)->splitter()->sizes().value(0)));
        settings::WriteSetting("Settings", "SplitterM",
                               m_splitM.textFor(m_mainSplitter->sizes().value(0)));
    }
    // These values do not depend on the window's state and are written even when the block above
    // is skipped.
    settings::WriteSetting("Option", "ComboIdx0", pane(0)->fileTypeIndex());
    settings::WriteSetting("Option", "ComboIdx1", pane(1)->fileTypeIndex());
    for (int i = 0; i < 3; ++i) {
        const char *names[3] = {"Major", "Minor", "Revision"};
        settings::WriteSetting("Settings", names[i], utf8(versionPart(i)));
    }
    settings::WriteSetting("Settings", "VerDisp", m_options.VerDisp);
    settings::SaveOptions(m_options, pane(0)->directory(), pane(1)->directory());
    jobs::TidyHistory();
}

void DorvanF0::applyScreenFont()
{
    const QFont font = screenFont(m_options.FontName, m_options.FontSize);
    pane(0)->setListFont(font);
    pane(1)->setListFont(font);
    m_outList->setFont(font);
}

void DorvanF0::cycleSplitterMode()
{
    // Only KeepRatios asks for a layout at once; the default places of ResetPositions come with
    // the next resizeEvent.
    m_risizeMode = static_cast<SplitterMode>((static_cast<int>(m_risizeMode) + 1) % 3);
    applySplitterMode(m_risizeMode == SplitterMode::KeepRatios);
}

void DorvanF0::applySplitterMode(bool relayout)
{
    switch (m_risizeMode) {
    case SplitterMode::ResetPositions:
        m_btnWinMode->setText(QStringLiteral("⊿"));
        m_btnWinMode->setToolTip(QStringLiteral("フォームリサイズ時に区切バー位置リセット"));
        break;
    case SplitterMode::KeepPositions:
        m_btnWinMode->setText(QStringLiteral("◇"));
        m_btnWinMode->setToolTip(QStringLiteral("区切バー位置は常に可変"));
        break;
    case SplitterMode::KeepRatios:
        m_btnWinMode->setText(QStringLiteral("▽"));
        m_btnWinMode->setToolTip(QStringLiteral("区切バー位置比率固定"));
        break;
    }
    m_btnWinMode->setAccessibleName(m_btnWinMode->toolTip());
    // With a stretch factor of 0 the first part keeps its size and the second takes up the change;
    // in the other modes both stretch.
    const bool fixedFirst = m_risizeMode == SplitterMode::KeepPositions;
    for (QSplitter *s : {pane(0)->splitter(), pane(1)->splitter(), m_mainSplitter}) {
        s->setStretchFactor(0, fixedFirst ? 0 : 1);
        s->setStretchFactor(1, 1);
    }
    // The ratios of mode 0, from the positions as they are now.
    QSplitter *splitters[3] = {pane(0)->splitter(), pane(1)->splitter(), m_mainSplitter};
    // Sizes of 136 and 264 give 136 / 400 = 0.34. A splitter without a size keeps its former
    // ratio, which also avoids dividing by zero.
    for (size_t i = 0; i < 3; ++i) {
        const QList<int> sizes = splitters[i]->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total > 0)
            m_ratios[i] = static_cast<double>(sizes.value(0)) / total;
    }
    // The null event makes resizeEvent skip the base class and only place the splitters.
    if (relayout)
        resizeEvent(nullptr);
}

void DorvanF0::applySplitterPositions(int left, int right, int middle)
{
    QSplitter *splitters[3] = {pane(0)->splitter(), pane(1)->splitter(), m_mainSplitter};
    const int first[3] = {left, right, middle};
    for (size_t i = 0; i < 3; ++i) {
        const QList<int> sizes = splitters[i]->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        // A splitter that has no size yet, or a position of zero or less, is left alone.
        if (total <= 0 || first[i] <= 0)
            continue;
        // Leaves the second part at least 40 pixels when the total is 80 or more: out of 400, a
        // wish for 390 becomes 360.
        const int a = std::min(first[i], std::max(total - 40, 40));
        splitters[i]->setSizes({a, total - a});
    }
}

void DorvanF0::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A later hide and show keeps the positions the user has made since.
    if (m_shown)
        return;
    m_shown = true;
    // The stored positions are placed once the window has its size.
    if (QLayout *l = centralWidget()->layout())
        l->activate();
    const int dl = kDefaultSplitLR / kTwipsPerPixel, dm = kDefaultSplitM / kTwipsPerPixel;
    applySplitterPositions(m_splitL.pixels > 0 ? m_splitL.pixels : dl,
                           m_splitR.pixels > 0 ? m_splitR.pixels : dl,
                           m_splitM.pixels > 0 ? m_splitM.pixels : dm);
    // Has to follow the placing, because it measures the ratios from the positions just set.
    applySplitterMode(false);
}

void DorvanF0::resizeEvent(QResizeEvent *event)
{
    if (event)
        QMainWindow::resizeEvent(event);
    // Before the first show the ratios are not measured and the splitters have no final sizes.
    if (!m_shown)
        return;
    if (m_risizeMode == SplitterMode::ResetPositions) {
        const int dl = kDefaultSplitLR / kTwipsPerPixel;
        applySplitterPositions(dl, dl, kDefaultSplitM / kTwipsPerPixel);
    } else if (m_risizeMode == SplitterMode::KeepRatios) {
        QSplitter *splitters[3] = {pane(0)->splitter(), pane(1)->splitter(), m_mainSplitter};
        int first[3];
        // The ratio stays as measured instead of being taken from the current sizes, so rounding
        // does not add up over many resizes. With 0.34 and a new total of 500 the first part
        // becomes 170.
        for (size_t i = 0; i < 3; ++i) {
            const QList<int> sizes = splitters[i]->sizes();
            first[i] =
                static_cast<int>(std::lround(m_ratios[i] * (sizes.value(0) + sizes.value(1))));
        }
        applySplitterPositions(first[0], first[1], first[2]);
    }
}

void DorvanF0::closeEvent(QCloseEvent *event)
{
    // Writing after the clear command would bring back the settings it removed.
    if (!m_cleared)
        writeWindowSettings();
    m_cleared = true; // written once
    event->accept();
}

} // namespace dorvan::ui
