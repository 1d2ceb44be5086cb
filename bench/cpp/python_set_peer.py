"""The peer of the unit-id registry benchmark: a Python set of the same ids.

Registers N ids (``add`` after a membership test, as a reader checking for repeats would),
then tests each again and as many absent ids, and prints the rates and the peak RSS.
Usage: python_set_peer.py <count>
"""

import resource
import sys
import time

MASK = (1 << 64) - 1


def splitmix64(x: int) -> int:
    x = (x + 0x9E3779B97F4A7C15) & MASK
    x = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    x = ((x ^ (x >> 27)) * 0x94D049BB133111EB) & MASK
    return x ^ (x >> 31)


def main() -> None:
    count = int(sys.argv[1])
    ids = [f"unit-{splitmix64(i):016x}" for i in range(count)]
    absent = [f"unit-{splitmix64(i + count):016x}" for i in range(count)]
    seen: set[str] = set()
    start = time.perf_counter()
    for unit_id in ids:
        if unit_id in seen:
            raise SystemExit("unexpected repeat")
        seen.add(unit_id)
    insert = time.perf_counter() - start
    start = time.perf_counter()
    for unit_id in ids:
        if unit_id not in seen:
            raise SystemExit("lost id")
    for unit_id in absent:
        if unit_id in seen:
            raise SystemExit("unexpected id")
    lookup = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024
    print(
        f"python set n={count}: insert {count / insert / 1e6:.2f} M/s, lookup "
        f"{2 * count / lookup / 1e6:.2f} M/s (half absent), insert+lookup "
        f"{3 * count / (insert + lookup) / 1e6:.2f} M ops/s; peak RSS {peak} MiB "
        "(ids held in lists as well)"
    )


if __name__ == "__main__":
    main()
