#!/usr/bin/env bash
# Runs the libFuzzer targets of a fuzz build.
#
#   fuzz/run.sh short BUILD SECONDS   each target for SECONDS; stops at the first finding
#   fuzz/run.sh long  BUILD SECONDS   each target for SECONDS whatever it finds, then merges the
#                                     inputs that add coverage into the seed corpus and prints a
#                                     table of the campaign; fails when anything was found
#
# FUZZ_TARGETS (blank-separated names, with or without the `fuzz_` prefix) chooses the targets;
# empty means all. FUZZ_JOBS (default 1) runs that many targets at once, so that a long campaign
# can be split across runs, cores or machines.
#
# A target's working corpus is BUILD/corpus/<target>, its findings (the inputs that crashed)
# go to BUILD/findings/<target>-*, the libFuzzer options come from BUILD/fuzz/<target>.options,
# its output to BUILD/logs/<target>.log (short runs of one job at a time print it instead).
set -u -o pipefail

mode=${1:?mode: short or long}
build=${2:?build folder}
seconds=${3:?seconds per target}
case $mode in short | long) ;; *)
    echo "unknown mode: $mode" >&2
    exit 2
    ;;
esac
jobs=${FUZZ_JOBS:-1}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "FUZZ_JOBS must be a number of 1 or more, not '$jobs'" >&2
    exit 2
fi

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

# The targets of the build: every one with a seed-corpus file.
all=()
for seeds_file in "$build"/fuzz/*.corpus; do
    target=${seeds_file%.corpus}
    [ -x "$target" ] && all+=("$(basename "$target")")
done
targets=()
if [ -z "${FUZZ_TARGETS:-}" ]; then
    targets=("${all[@]}")
else
    for wanted in $FUZZ_TARGETS; do
        name=fuzz_${wanted#fuzz_}
        if [[ " ${all[*]} " != *" $name "* ]]; then
            echo "no fuzz target '$wanted'; the targets are: ${all[*]#fuzz_}" >&2
            exit 2
        fi
        targets+=("$name")
    done
fi

mkdir -p "$build/findings" "$build/logs"
stamp=$build/logs/.started
touch "$stamp"

# Runs one target. Short mode: exit status 1 on a finding. Long mode: writes the target's
# table row to BUILD/logs/<target>.row and its status 1 when anything was found.
run_one() {
    local name=$1
    local target=$build/fuzz/$name
    local seeds corpus prefix before log status
    seeds=$(cat "$target.corpus")
    corpus=$build/corpus/$name
    mkdir -p "$corpus"
    local opts
    mapfile -t opts < <(options_of "$target.options")
    prefix=$build/findings/$name-
    before=$(find "$build/findings" -name "$name-*" | wc -l)
    log=$build/logs/$name.log
    echo "== $name (${opts[*]})"
    if [ "$mode" = short ]; then
        if [ "$jobs" -eq 1 ]; then
            "$target" -max_total_time="$seconds" -timeout=25 -artifact_prefix="$prefix" \
                "${opts[@]}" "$corpus" "$seeds"
        else
            "$target" -max_total_time="$seconds" -timeout=25 -artifact_prefix="$prefix" \
                "${opts[@]}" "$corpus" "$seeds" >"$log" 2>&1
        fi
        status=$?
        if [ $status -ne 0 ]; then
            echo "fuzz: $name failed (exit $status); reproducers:" >&2
            find "$build/findings" -name "$name-*" -newer "$stamp" >&2
            [ "$jobs" -eq 1 ] || echo "log: $log" >&2
            echo "replay one with: $target FILE" >&2
            return 1
        fi
        return 0
    fi

    "$target" -max_total_time="$seconds" -timeout=25 -artifact_prefix="$prefix" \
        -print_final_stats=1 "${opts[@]}" "$corpus" "$seeds" >"$log" 2>&1
    status=$?
    local found
    found=$(($(find "$build/findings" -name "$name-*" | wc -l) - before))
    if [ $status -ne 0 ] && [ $found -eq 0 ]; then
        found=1 # a failure without a saved input, e.g. the target could not start
    fi
    [ $found -eq 0 ] || echo "   $name finding: see $log" >&2
    # Inputs that reach code the seeds do not go back into the seed corpus: the merge keeps the
    # fewest and smallest that do. Without hit counts, an input that only runs a known loop more
    # often does not count as new, which keeps the seed corpus small. Targets that share a seed
    # corpus merge one after the other, so each counts only what it added.
    local added=0
    if [ $status -eq 0 ]; then
        added=$({
            flock 9
            count_before=$(find "$seeds" -type f | wc -l)
            "$target" -merge=1 -use_counters=0 "${opts[@]}" "$seeds" "$corpus" \
                >"$build/logs/$name.merge.log" 2>&1 ||
                echo "   $name merge failed: see $build/logs/$name.merge.log" >&2
            echo $(($(find "$seeds" -type f | wc -l) - count_before))
        } 9>"$build/logs/.merge-$(basename "$seeds").lock")
    fi

    local runs rate status_line cov ft last_new still=no
    runs=$(stat_of "$log" number_of_executed_units)
    rate=$(stat_of "$log" average_exec_per_sec)
    status_line=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status_line")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$status_line")
    # Still finding: the last new coverage came within the last tenth of the inputs run.
    last_new=$(grep -E '^#[0-9]+[[:space:]]+NEW' "$log" | tail -n 1 | sed 's/^#\([0-9]*\).*/\1/')
    if [ -n "$last_new" ] && [ -n "$runs" ] && [ "$runs" -gt 0 ] &&
        [ $((last_new * 10)) -ge $((runs * 9)) ]; then
        still=yes
    fi
    printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$name" "${runs:-?}" "${rate:-?}" \
        "${cov:-?}" "${ft:-?}" "$still" "$added" "$found" >"$build/logs/$name.row"
    echo "   $name: ${runs:-?} inputs, ${rate:-?}/s, cov ${cov:-?}, findings $found"
    [ $found -eq 0 ]
}

# At most `jobs` targets at a time; one job runs in the foreground, as an interrupt expects. A
# short run starts no further target after a finding.
failed=0
running=0
for name in "${targets[@]}"; do
    if [ "$mode" = short ] && [ $failed -ne 0 ]; then
        break
    fi
    rm -f "$build/logs/$name.row"
    if [ "$jobs" -eq 1 ]; then
        run_one "$name" || failed=1
        continue
    fi
    if [ "$running" -ge "$jobs" ]; then
        wait -n || failed=1
        running=$((running - 1))
        if [ "$mode" = short ] && [ $failed -ne 0 ]; then
            break
        fi
    fi
    run_one "$name" &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done

if [ "$mode" = long ]; then
    echo
    echo "Campaign of $seconds s per target, $jobs at a time"
    echo
    printf '%s%s\n' "| target | inputs | inputs/s | coverage | features " \
        "| still finding new coverage | added to seeds | findings |"
    echo "|---|---|---|---|---|---|---|---|"
    for name in "${targets[@]}"; do
        cat "$build/logs/$name.row" 2>/dev/null || echo "| $name | ? | ? | ? | ? | ? | ? | ? |"
    done
    [ $failed -eq 0 ] || echo "findings: see $build/findings and $build/logs" >&2
fi
exit $failed
