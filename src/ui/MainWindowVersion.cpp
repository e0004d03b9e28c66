/*
 * Builds the about box, which also serves as the start-up screen, and formats the version for
 * display and for the settings. The version is fixed at compile time by DORVAN_VERSION, from which
 * both versionText and versionPart derive. The page address is read from the settings whenever a
 * window is built, shown read-only, and passed to the desktop by the button beside it.
 */
#include "MainWindowVersion.h"

#include "settings/SettingsStore.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>

#ifndef DORVAN_VERSION
// Stands in when the build defines no version; it keeps the dot-separated form that versionPart
// splits.
#define DORVAN_VERSION "0.0.0"
#endif

namespace dorvan::ui {

namespace {

// The maker's page shown in the version window; a setting so that a site
// can point it elsewhere.
QString makerUrl()
{
    return QString::fromStdString(
        settings::ReadSetting("Settings", "MakerURL", "https://lumeridge.example/dorvan/"));
}

} // namespace

QString versionText()
{
    return QStringLiteral("Version. ") + QStringLiteral(DORVAN_VERSION);
}

QString versionPart(int index)
{
    const QStringList parts = QStringLiteral(DORVAN_VERSION).split(QLatin1Char('.'));
    // A part that is missing or not a number counts as 0: with "0.1.0", index 1 gives "01" and
    // index 3 gives "00".
    const int n = index < parts.size() ? parts[index].toInt() : 0;
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

DorvanFv::DorvanFv(bool asSplash, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DorvanFv"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    // setWindowFlags replaces the dialog's own flags. Called on a visible window it would hide it,
    // so it belongs here, before the first show().
    if (asSplash)
        setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);

    auto *product = new QLabel(QStringLiteral("Lumeridge"), this);
    product->setObjectName(QStringLiteral("LblProduct"));
    QFont big = product->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    product->setFont(big);
    auto *description = new QLabel(QStringLiteral("ﾃｷｽﾄ形式ﾌｧｲﾙのｺﾝﾍﾟｱ、ﾃﾞｨﾚｸﾄﾘ情報のｺﾝﾍﾟｱ"), this);
    description->setObjectName(QStringLiteral("LblDescription"));
    auto *version = new QLabel(versionText(), this);
    version->setObjectName(QStringLiteral("LblVersion"));
    auto *download = new QLabel(QStringLiteral("最新版のﾀﾞｳﾝﾛｰﾄﾞは\nこちらからどうぞ"), this);
    download->setObjectName(QStringLiteral("LblDownload"));
    auto *url = new QLineEdit(makerUrl(), this);
    url->setObjectName(QStringLiteral("txtURL"));
    url->setReadOnly(true);
    // Wide enough for the whole address plus 24 pixels, since the setting may hold a longer one
    // than the default.
    url->setMinimumWidth(url->fontMetrics().horizontalAdvance(url->text()) + 24);
    url->setAccessibleName(QStringLiteral("最新版のﾀﾞｳﾝﾛｰﾄﾞ先"));
    download->setBuddy(url);
    auto *openUrl = new QPushButton(QStringLiteral("開く"), this);
    openUrl->setObjectName(QStringLiteral("BtnURL"));
    auto *close = new QPushButton(QStringLiteral("OK"), this);
    close->setObjectName(QStringLiteral("BtnEnd"));
    close->setDefault(true);
    // The button exists in both forms; the start-up screen only hides it, because StartupScreen
    // closes that window.
    close->setVisible(!asSplash);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(description);
    layout->addWidget(version);
    auto *urlRow = new QHBoxLayout;
    urlRow->addWidget(download);
    urlRow->addWidget(url, 1);
    urlRow->addWidget(openUrl);
    layout->addLayout(urlRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(openUrl, &QPushButton::clicked, this,
            [url] { QDesktopServices::openUrl(QUrl(url->text())); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace dorvan::ui
