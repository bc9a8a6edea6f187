// The splash window: the program's picture for a few seconds at start, closed early by a click.
// Messages wait until it has gone, so that none hides behind it.
#pragma once

#include <QWidget>

class QLabel;
class QTimer;

class TSplashForm : public QWidget {
  Q_OBJECT

public:
  // Compact: 80 pixels high, without the closing hint.
  explicit TSplashForm(bool compact);
  ~TSplashForm() override;

  // Shows the splash unless the SplashTime setting is 0 or less or the program started quietly.
  static void ShowSplash(bool compact);
  // Lets events run until no splash is showing; returns at once when none is. The wait sleeps
  // until an event comes (the countdown's tick, a click), taking no processor time of its own.
  static void WaitWhileSplashShown();
  static void CloseSplash();
  // Frees a splash window still there (at program end).
  static void FreeSplash();
  static TSplashForm* Current();  // the splash window, none when closed
  static bool Showing();

  int SecondsLeft = 0;
  QWidget* Panel;
  QLabel* Image;
  QLabel* CloseText;
  QTimer* Timer;

public slots:
  void TimerTimer();
  void CloseEvent();

signals:
  // The splash has closed (or is being freed): nothing waits for it any more.
  void Closed();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};
