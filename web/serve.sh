#!/usr/bin/env bash
# Serves the page that web/build.sh built on http://127.0.0.1:PORT/ (8000
# unless given), cross-origin isolated, until Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build-web/site/index.html ]; then
  echo "web/serve.sh: build-web/site/ is not built: run web/build.sh first" >&2
  exit 1
fi
exec node web/tools/serve.js build-web/site "${1:-8000}"
