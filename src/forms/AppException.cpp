// The program-wide handler of exceptions that event handlers let through.
#include "forms/AppException.h"

#include <QCoreApplication>

#include <typeinfo>
#include <utility>

#include "project/PXTypes.h"
#include "project/Utils.h"

namespace {

TAppExceptionHandler InstalledHandler;
int Painting = 0;

void DefaultAppException(const std::exception& error) {
  const auto* known = dynamic_cast<const Exception*>(&error);
  ShowMessageDlg(known ? known->Message : std::string(error.what()), mtError, mbOK, {}, mrNone, 0,
                 known ? known->HelpContext : 0);
  // Only the exact class is harmless; a descendant of ENonFatal still ends the program.
  if (typeid(error) != typeid(ENonFatal)) QCoreApplication::exit(1);
}

}  // namespace

void ApplicationException(const std::exception& error) {
  if (InstalledHandler)
    InstalledHandler(error);
  else
    DefaultAppException(error);
}

TAppExceptionHandler SetAppExceptionHandler(TAppExceptionHandler handler) {
  return std::exchange(InstalledHandler, std::move(handler));
}

int PaintingDepth() { return Painting; }

TPaintingScope::TPaintingScope() { ++Painting; }

TPaintingScope::~TPaintingScope() { --Painting; }
