// The Qt side of the model's platform services.
#include "platform/qt/QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "platform/PlatformSettings.h"
#include "platform/TextCodec.h"
#include "platform/qt/DialogPlacement.h"
#include "platform/qt/QtMessageDialog.h"

// Pairs go first so that "\r\n" gives one break; the second replacement then meets only lone "\r".
// "a\r\nb\rc" becomes "a\nb\nc".
QString ModelTextToQt(const std::string& cp1252) {
  QString text = QString::fromStdString(ModelTextToUtf8(cp1252));
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// Every break is brought to "\n" before being widened. Widening straight away would turn an
// existing "\r\n" into "\r\r\n".
std::string QtTextToModel(const QString& text) {
  QString lines = text;
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  lines.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return Utf8ToCp1252(lines.toStdString());
}

QString FileNameToQt(const std::string& name) {
  return QString::fromStdString(ModelTextToUtf8(name));
}

std::string FileNameFromQt(const QString& name) { return name.toStdString(); }

void TQtSoundService::PlaySoundFile(const std::string& fileName) {
  const QString file = ModelTextToQt(fileName);
  if (!QFileInfo::exists(file)) return;  // no stand-in sound for a missing file
  // A process still starting up counts as busy too. The new sound is dropped, not queued.
  if (player && player->state() != QProcess::NotRunning) return;
  QString program;
  // The first candidate found on the search path wins; program stays empty when none is.
  for (const char* candidate : {"paplay", "pw-play", "aplay"}) {
    program = QStandardPaths::findExecutable(QString::fromLatin1(candidate));
    if (!program.isEmpty()) break;
  }
  if (program.isEmpty()) return;
  // One process object serves every later sound. Its parent, the application, deletes it, and the
  // QPointer then reads as null.
  if (!player) player = new QProcess(QCoreApplication::instance());
  player->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  player->setStandardOutputFile(QProcess::nullDevice());
  // The file name goes as an argument of its own, with no shell between, so blanks in it need no
  // quoting.
  player->start(program, {file});
}

void TQtSoundService::Beep(int /*dialogKind*/) { QApplication::beep(); }

bool TQtShellService::ShellOpen(const std::string& target) {
  const QString text = ModelTextToQt(target);
  if (text.isEmpty()) return false;
  // "mailto:" needs its own test because such an address has no "://". A plain path goes through
  // fromLocalFile, since QUrl would read "#1" in "/tmp/a#1.html" as a fragment.
  const bool isAddress = text.contains(QLatin1String("://")) ||
                         text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
  return QDesktopServices::openUrl(isAddress ? QUrl(text) : QUrl::fromLocalFile(text));
}

namespace {

QString HelpFolder() {
  const QString folder = ModelTextToQt(HelpPagesFolder());
  return folder.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1String("/help/") : folder;
}

}  // namespace

// Context 12 tries "12.html", then "index.html"; zero or a negative context tries the index alone.
QString TQtHelpService::HelpPageFor(int helpContext) {
  const QDir help(HelpFolder());
  QStringList pages{QStringLiteral("index.html")};
  if (helpContext > 0) pages.prepend(QString::number(helpContext) + QLatin1String(".html"));
  for (const QString& page : pages)
    if (QFileInfo::exists(help.filePath(page))) return help.filePath(page);
  return {};
}

void TQtHelpService::ShowHelpContext(int helpContext) {
  const QString page = HelpPageFor(helpContext);
  // Falls through to the message in two cases: no page exists, or the shell service could not open
  // the one found. The text below tells them apart by the empty page.
  if (!page.isEmpty() && PlatformServices().Shell->ShellOpen(QtTextToModel(page))) return;
  // Help is never silent: the user learns what is missing and where it was looked for.
  TMessageDialogRequest request;
  request.Caption = "Pluvexis Error";
  request.Kind = mtError;
  request.Buttons = mbOK;
  request.Text = page.isEmpty() ? "The help pages were not found in\r" + QtTextToModel(HelpFolder())
                                : "The help page could not be opened:\r" + QtTextToModel(page);
  MessageDialogHook().Show(request);
}

// Override cursors stack, so nested calls each need their own EndBusy before the normal cursor
// returns.
void TQtBusyCursorService::BeginBusy() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

void TQtBusyCursorService::EndBusy() {
  if (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

void TQtClipboardService::SetText(const std::string& text) {
  QGuiApplication::clipboard()->setText(ModelTextToQt(text));
}

std::string TQtClipboardService::GetText() { return QtTextToModel(QGuiApplication::clipboard()->text()); }

// The services are function statics because the registry and the hook keep bare pointers to them,
// which must stay valid after this returns. They are built on the first call; a later call hands
// over the same objects.
void InstallQtServices() {
  static TQtSoundService sound;
  static TQtShellService shell;
  static TQtHelpService help;
  static TQtBusyCursorService busyCursor;
  static TQtEventPumpService eventPump;
  static TQtClipboardService clipboard;
  static TQtMessageDialog messageDialog;
  TPlatformServices& services = PlatformServices();
  services.Sound = &sound;
  services.Shell = &shell;
  services.Help = &help;
  services.BusyCursor = &busyCursor;
  services.EventPump = &eventPump;
  services.Clipboard = &clipboard;
  SetMessageDialogHook(&messageDialog);
  InstallDialogPlacement();
}
