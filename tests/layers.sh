#!/bin/sh
# Each folder includes from its own layer and the layers below it:
# core, then widgets, then dialogs, then editor, then app. The core takes no
# Qt Widgets header either: Qt's include root is on its include path, so
# <QtWidgets/...> would compile there. A header is Qt Widgets' when it stands
# in that folder and in neither Qt Core's nor Qt Gui's.
# Usage: layers.sh SOURCE_DIR QT_INCLUDE_DIR
qt=$2
if [ ! -d "$qt/QtWidgets" ] || [ ! -d "$qt/QtGui" ] || [ ! -d "$qt/QtCore" ]; then
  echo "no Qt headers under '$qt'"
  exit 2
fi
cd "$1" || exit 2
fail=0
check() {
  bad=$(grep -Hn '^#include "[a-z]*/' "$1"/*.h "$1"/*.cpp 2>/dev/null | grep -Ev "#include \"($2)/")
  if [ -n "$bad" ]; then
    echo "$1/ includes from a layer above it:"
    echo "$bad"
    fail=1
  fi
}
check core 'core'
check widgets 'core|widgets'
check dialogs 'core|widgets|dialogs'
check editor 'core|widgets|dialogs|editor'

widgets=$(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' core/*.h core/*.cpp 2>/dev/null |
  while IFS= read -r line; do
    name=$(printf '%s\n' "$line" | sed -E 's/^[^#]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/')
    case $name in
    QtWidgets | QtWidgets/*) printf '%s\n' "$line" ;;
    */*) ;;
    *)
      if [ -f "$qt/QtWidgets/$name" ] && [ ! -f "$qt/QtGui/$name" ] && [ ! -f "$qt/QtCore/$name" ]; then
        printf '%s\n' "$line"
      fi
      ;;
    esac
  done)
if [ -n "$widgets" ]; then
  echo "core/ includes Qt Widgets headers:"
  echo "$widgets"
  fail=1
fi
exit $fail
