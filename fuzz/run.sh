#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build.
#
#   fuzz/run.sh short BUILD SECONDS   each target for SECONDS; stops at the first finding
#   fuzz/run.sh long  BUILD SECONDS   each target for SECONDS whatever it finds, then merges the
#                                     inputs that add coverage into the seed corpus and prints a
#                                     table of the campaign; fails when anything was found
#
# A target's working corpus is BUILD/corpus/<target>, its findings (the inputs that crashed)
# go to BUILD/findings/<target>-*, the libFuzzer options come from BUILD/fuzz/<target>.options.
set -u -o pipefail

mode=${1:?mode: short or long}
build=${2:?build folder}
seconds=${3:?seconds per target}
case $mode in short | long) ;; *)
    echo "unknown mode: $mode" >&2
    exit 2
    ;;
esac

# Every sanitizer finding stops the run; libFuzzer then writes the input as a reproducer.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

options_of() {
    # One option a line; blank lines and `#` comments are left out.
    sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$1"
}

# The value of a libFuzzer final statistic in a log.
stat_of() {
    sed -n "s/^stat::$2:[[:space:]]*//p" "$1" | tail -n 1
}

mkdir -p "$build/findings" "$build/logs"
stamp=$build/logs/.started
touch "$stamp"
rows=()
failed=0
for seeds_file in "$build"/fuzz/*.corpus; do
    target=${seeds_file%.corpus}
    name=$(basename "$target")
    [ -x "$target" ] || continue
    seeds=$(cat "$seeds_file")
    corpus=$build/corpus/$name
    mkdir -p "$corpus"
    mapfile -t opts < <(options_of "$target.options")
    prefix=$build/findings/$name-
    before=$(find "$build/findings" -name "$name-*" | wc -l)
    echo "== $name (${opts[*]})"
    if [ "$mode" = short ]; then
        "$target" -max_total_time="$seconds" -timeout=25 -artifact_prefix="$prefix" \
            "${opts[@]}" "$corpus" "$seeds"
        status=$?
        if [ $status -ne 0 ]; then
            echo "fuzz: $name failed (exit $status); reproducers:" >&2
            find "$build/findings" -name "$name-*" -newer "$stamp" >&2
            echo "replay one with: $target FILE" >&2
            exit 1
        fi
        continue
    fi

    log=$build/logs/$name.log
    "$target" -max_total_time="$seconds" -timeout=25 -artifact_prefix="$prefix" \
        -print_final_stats=1 "${opts[@]}" "$corpus" "$seeds" >"$log" 2>&1
    status=$?
    found=$(($(find "$build/findings" -name "$name-*" | wc -l) - before))
    if [ $status -ne 0 ] && [ $found -eq 0 ]; then
        found=1 # a failure without a saved input, e.g. the target could not start
    fi
    if [ $found -gt 0 ]; then
        failed=1
        echo "   finding: see $log" >&2
    fi
    # Inputs that reach code the seeds do not go back into the seed corpus: the merge keeps the
    # fewest and smallest that do. Without hit counts, an input that only runs a known loop more
    # often does not count as new, which keeps the seed corpus small.
    added=0
    if [ $status -eq 0 ]; then
        count_before=$(find "$seeds" -type f | wc -l)
        "$target" -merge=1 -use_counters=0 "${opts[@]}" "$seeds" "$corpus" \
            >"$build/logs/$name.merge.log" 2>&1 ||
            echo "   merge failed: see $build/logs/$name.merge.log" >&2
        added=$(($(find "$seeds" -type f | wc -l) - count_before))
    fi

    runs=$(stat_of "$log" number_of_executed_units)
    rate=$(stat_of "$log" average_exec_per_sec)
    status_line=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status_line")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$status_line")
    # Still finding: the last new coverage came within the last tenth of the inputs run.
    last_new=$(grep -E '^#[0-9]+[[:space:]]+NEW' "$log" | tail -n 1 | sed 's/^#\([0-9]*\).*/\1/')
    still=no
    if [ -n "$last_new" ] && [ -n "$runs" ] && [ "$runs" -gt 0 ] &&
        [ $((last_new * 10)) -ge $((runs * 9)) ]; then
        still=yes
    fi
    rows+=("$(printf '| %s | %s | %s | %s | %s | %s | %s | %s |' "$name" "${runs:-?}" \
        "${rate:-?}" "${cov:-?}" "${ft:-?}" "$still" "$added" "$found")")
    echo "   ${runs:-?} inputs, ${rate:-?}/s, cov ${cov:-?}, findings $found"
done

if [ "$mode" = long ]; then
    echo
    echo "Campaign of $seconds s per target"
    echo
    printf '%s%s\n' "| target | inputs | inputs/s | coverage | features " \
        "| still finding new coverage | added to seeds | findings |"
    echo "|---|---|---|---|---|---|---|---|"
    printf '%s\n' "${rows[@]}"
    [ $failed -eq 0 ] || echo "findings: see $build/findings and $build/logs" >&2
fi
exit $failed
