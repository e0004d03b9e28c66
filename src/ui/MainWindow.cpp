#include "MainWindow.h"

namespace dorvan::ui {

DorvanF0::DorvanF0(const WindowStart &start, QWidget *parent) : QMainWindow(parent), m_start(start)
{
    setObjectName(QStringLiteral("DorvanF0"));
    setWindowTitle(QStringLiteral("Dorvan"));
}

DorvanF0::~DorvanF0() = default;

} // namespace dorvan::ui
