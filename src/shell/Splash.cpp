// The splash window and its countdown.
#include "shell/Splash.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "project/Settings.h"
#include "project/Utils.h"

namespace {

TSplashForm* SplashWindow = nullptr;
bool SplashShowing = false;

// The program's name and version on white.
QPixmap SplashPicture(bool compact) {
  QPixmap picture(420, compact ? 60 : 200);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setPen(QColor(0x1F, 0x4E, 0x79));
  QFont font = painter.font();
  font.setPixelSize(compact ? 30 : 44);
  font.setBold(true);
  painter.setFont(font);
  const QRect area = picture.rect().adjusted(0, 0, 0, compact ? 0 : -60);
  painter.drawText(area, Qt::AlignCenter, QStringLiteral("Pluvexis"));
  if (!compact) {
    font.setPixelSize(15);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(picture.rect().adjusted(0, 120, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Stormwater Modeling System\nVersion ") +
                         QString::fromStdString(FullVersionText()));
  }
  return picture;
}

}  // namespace

TSplashForm::TSplashForm(bool compact)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Panel = new QWidget(this);
  Panel->setAutoFillBackground(true);
  QPalette palette = Panel->palette();
  palette.setColor(QPalette::Window, Qt::white);
  Panel->setPalette(palette);
  layout->addWidget(Panel);
  auto* panelLayout = new QVBoxLayout(Panel);
  Image = new QLabel(Panel);
  Image->setPixmap(SplashPicture(compact));
  Image->setAlignment(Qt::AlignCenter);
  panelLayout->addWidget(Image);
  CloseText = new QLabel(QStringLiteral(" Click to close screen now "), Panel);
  CloseText->setAlignment(Qt::AlignCenter);
  CloseText->setVisible(!compact);
  panelLayout->addWidget(CloseText);
  if (compact) setFixedHeight(80);
  Timer = new QTimer(this);
  Timer->setInterval(1000);
  connect(Timer, &QTimer::timeout, this, &TSplashForm::TimerTimer);
  adjustSize();
  // Centred on the screen (the splash has no owner window yet).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TSplashForm::~TSplashForm() {
  if (SplashWindow != this) return;
  SplashWindow = nullptr;
  SplashShowing = false;
  emit Closed();
}

void TSplashForm::ShowSplash(bool compact) {
  SplashShowing = false;
  if (Settings().SplashTime <= 0 || Settings().StartupSwitch) return;
  CloseSplash();
  SplashWindow = new TSplashForm(compact);
  SplashWindow->show();
  SplashWindow->repaint();
}

void TSplashForm::WaitWhileSplashShown() {
  if (!SplashShowing || !SplashWindow) return;
  // A loop of its own that sleeps between events and ends with the splash. (Events processed
  // with a time limit never sleep: polling for the close kept a processor busy for the splash's
  // whole time.) The program's end ends this loop too, as it ends every loop running.
  QEventLoop loop;
  QObject::connect(SplashWindow, &TSplashForm::Closed, &loop, &QEventLoop::quit);
  loop.exec();
}

void TSplashForm::CloseSplash() {
  if (SplashWindow) SplashWindow->close();
}

void TSplashForm::FreeSplash() { delete SplashWindow; }

TSplashForm* TSplashForm::Current() { return SplashWindow; }

bool TSplashForm::Showing() { return SplashShowing; }

void TSplashForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  SplashShowing = true;
  SecondsLeft = Settings().SplashTime;
  Timer->start();
}

void TSplashForm::TimerTimer() {
  --SecondsLeft;
  if (SecondsLeft <= 0) close();
}

void TSplashForm::CloseEvent() { close(); }

void TSplashForm::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  CloseEvent();
}

void TSplashForm::closeEvent(QCloseEvent* event) {
  Timer->stop();
  SplashWindow = nullptr;
  SplashShowing = false;
  event->accept();
  emit Closed();  // released after the event: the window deletes itself on close
}
