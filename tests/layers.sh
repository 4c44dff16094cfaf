#!/bin/sh
# Each folder includes from its own layer and the layers below it:
# core, then widgets, then dialogs, then editor, then app.
# Usage: layers.sh SOURCE_DIR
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
exit $fail
