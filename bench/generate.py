#!/usr/bin/env python3
"""Writes a benchmark input file for preservation_check.

  generate.py SHAPE SIZE [--seed N] > input.txt

Every shape but 'failing' is dependency-preserving, so that the tool has to
examine every dependency.

  synthesis  SIZE dependencies, each inside a component of its own, over
             about 2 x SIZE attributes (the output of a synthesis algorithm).
  chain      SIZE attributes A0..A(SIZE-1); components {Ai, Ai+1} in shuffled
             order with Ai->Ai+1 each, plus SIZE long-range dependencies
             Ai->Aj (i < j) that follow only through the chain.
  derived    62 attributes in 8 overlapping components, 48 dependencies
             inside components, and SIZE dependencies spanning components
             that those imply (as dependency discovery over a wide table
             yields).
  failing    'derived' plus one dependency that is not preserved and sorts
             last, so that everything before it is examined.
"""

import argparse
import random
import sys


def synthesis(size, rng):
    components, dependencies = [], []
    pool = 2 * size
    for _ in range(size):
        lhs = rng.sample(range(pool), rng.randint(1, 2))
        rhs = rng.sample(range(pool), rng.randint(1, 3))
        names = lambda ids: ",".join("attr%06d" % i for i in ids)
        components.append(names(sorted(set(lhs) | set(rhs))))
        dependencies.append(names(lhs) + "->" + names(rhs))
    return components, dependencies


def chain(size, rng):
    name = lambda i: "A%d" % i
    components = ["%s,%s" % (name(i), name(i + 1)) for i in range(size - 1)]
    rng.shuffle(components)
    dependencies = ["%s->%s" % (name(i), name(i + 1)) for i in range(size - 1)]
    for _ in range(size):
        i, j = sorted(rng.sample(range(size), 2))
        dependencies.append("%s->%s" % (name(i), name(j)))
    return components, dependencies


DERIVED_ATTRIBUTES = 62
DERIVED_COMPONENTS = [list(range(7 * k, 7 * k + 13)) for k in range(8)]


def closure(seed, dependencies):
    result = set(seed)
    grew = True
    while grew:
        grew = False
        for lhs, rhs in dependencies:
            if lhs <= result and not rhs <= result:
                result |= rhs
                grew = True
    return result


def derived(size, rng):
    name = lambda i: "c%02d" % i
    names = lambda ids: ",".join(name(i) for i in sorted(ids))
    inside = []
    for component in DERIVED_COMPONENTS:
        # A chain through the component makes closures cross into the next
        # one, and a few wider left sides keep the counting honest.
        for a, b in zip(component, component[1:]):
            if rng.random() < 0.4:
                inside.append(({a}, {b}))
        while sum(1 for lhs, rhs in inside if lhs | rhs <= set(component)) < 6:
            lhs = set(rng.sample(component, rng.randint(1, 2)))
            inside.append((lhs, {rng.choice(component)} - lhs or {component[-1]}))
    inside = inside[:48] if len(inside) > 48 else inside
    components = [names(c) for c in DERIVED_COMPONENTS]
    dependencies = {names(l) + "->" + names(r) for l, r in inside}
    component_sets = [set(c) for c in DERIVED_COMPONENTS]
    closures = {}
    attempts = 0
    target = len(dependencies) + size
    while len(dependencies) < target:
        attempts += 1
        if attempts > 200 * target:
            sys.exit("derived: cannot find enough implied dependencies")
        x = frozenset(rng.sample(range(DERIVED_ATTRIBUTES), rng.randint(1, 3)))
        if x not in closures:
            closures[x] = sorted(closure(x, inside) - x)
        candidates = closures[x]
        if not candidates:
            continue
        y = set(rng.sample(candidates, min(len(candidates), rng.randint(1, 3))))
        if any(x | y <= c for c in component_sets):
            continue  # inside a component: not a spanning dependency
        dependencies.add(names(x) + "->" + names(y))
    return components, sorted(dependencies, key=lambda _: rng.random())


def failing(size, rng):
    components, dependencies = derived(size, rng)
    # z sorts after every c.. name, so this dependency is visited last; its
    # right side lies in no component that z reaches.
    components.append("z,c00")
    dependencies.append("z->c61")
    return components, dependencies


SHAPES = {"synthesis": synthesis, "chain": chain, "derived": derived,
          "failing": failing}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("shape", choices=sorted(SHAPES))
    parser.add_argument("size", type=int)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    components, dependencies = SHAPES[args.shape](args.size, random.Random(args.seed))
    out = sys.stdout
    out.write("\n".join(components) + "\n\n" + "\n".join(dependencies) + "\n")


if __name__ == "__main__":
    main()
