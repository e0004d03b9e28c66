#pragma once
// The version window DorvanFv: the about box of the help menu, and without
// its close button the start-up screen.

#include <QDialog>

namespace dorvan::ui {

class DorvanFv : public QDialog
{
    Q_OBJECT
public:
    // asSplash: the start-up screen (no close button, a splash window).
    explicit DorvanFv(bool asSplash, QWidget *parent = nullptr);
};

// "Version. 0.1.0" of this build.
QString versionText();
// The version numbers "00" formatted, as written to the settings.
QString versionPart(int index);

} // namespace dorvan::ui
