#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, then the npm packages
# of the OPC UA discovery library (pinned in tools/opc_ua_search/js/package-lock.json) and of the
# tests' description-file consumers (pinned in tests/consumers/js/package-lock.json).
# Idempotent: does nothing when everything is already present.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"

packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev libgl-dev qt6-translations-l10n
    libpugixml-dev libssl-dev libasio-dev nlohmann-json3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-dev clang-format
    fonts-dejavu-core
    # Test-only: the consumers of the generated files: MIB (smilint, snmptranslate, mibdump),
    # GSDML (xmllint) and EDS (python3 with python-can for the canopen library).
    smitools snmp python3-pysmi libxml2-utils python3 python3-can
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
# Node.js runs the OPC UA browse program. Checked by command, not package: a Node.js from
# another source that already brings npm serves as well.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The npm packages of a folder, exactly as its lock file pins them; again only when the lock file
# changed since the last install. Without the registry the build still goes on and the tests that
# need them skip.
npm_ci() {
    local dir="$1" what="$2"
    local stamp="$dir/node_modules/.installed-package-lock.json"
    if ! cmp -s "$dir/package-lock.json" "$stamp"; then
        echo "Installing the npm packages of ${dir#"$here/../"}"
        if (cd "$dir" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error); then
            cp "$dir/package-lock.json" "$stamp"
        else
            echo "warning: npm ci failed; $what" >&2
        fi
    fi
}

# node-opcua for the OPC UA discovery library; net-snmp, which loads the generated MIB in tests.
npm_ci "$here/../tools/opc_ua_search/js" "the OPC UA discovery library cannot browse"
npm_ci "$here/../tests/consumers/js" "the tests that load the MIB with net-snmp skip"
