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

Adversarial shapes, each built against a shortcut of the engine; all but
'cycle_lost' are preserving. SIZE is the length of the cycle.

  cycle          components {Qi, Qi+1, Ui} with Qi->Qi+1, closed by
                 Q(n-1)->Q0, which lies in no component, and B->U0..U(n-2)
                 on a component of its own, which makes every Ui derivable
                 in principle but never from the cycle.
  cycle_tests    'cycle' plus SIZE dependencies Cj->Qk whose route into the
                 cycle runs through components {Cj, Dj} and {Dj, Qi}, each
                 reaching Qk only by walking half the cycle backwards
                 through projections.
  cycle_shared_lhs  the same, all tested dependencies sharing one left side.
  cycle_shared_rhs  the same, all tested dependencies sharing one right side.
  cycle_lost     'cycle_tests' plus a lost dependency that sorts last.
  cycle_hub      'cycle_tests' with one name H, derivable from the cycle, in
                 every cycle component.
  cycle_wide     'cycle_tests' plus one component holding every other cycle
                 name.
Report shapes, whose full explanation is quadratic in the input:

  lost_chain     components {Ai, Ai+1} with Ai->Ai+1, and Ai->Q for every i,
                 where no component holds Q: SIZE lost dependencies, each
                 reaching the rest of the chain.
  proof_chain    the same chain and A0->Ak for every k: SIZE proofs of up
                 to SIZE steps.

Components built to make the keys and normal forms hard; SIZE is the
number of names of the one component:

  pair_keys      pairs Ai<->Bi: 2^(SIZE/2) keys, 3NF but not BCNF.
  adjacent_keys  a cycle of names, each two neighbours a key: BCNF.

  pair_cycle     'cycle_tests' with left sides of two names,
                 Pi,Qi->Pi+1,Qi+1 on components {Pi, Qi, Pi+1, Qi+1, Ui}.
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


def cycle(size, rng, tests=0, variant="distinct"):
    # The cycle's names sort after the tested dependencies' C and D, so that
    # the closing dependency, the only one whose proof would put the whole
    # cycle into the index of proven dependencies, is decided after them.
    q = lambda i: "Q%d" % (i % size)
    components = ["%s,%s,U%d" % (q(i), q(i + 1), i) for i in range(size - 1)]
    dependencies = ["%s->%s" % (q(i), q(i + 1)) for i in range(size)]
    us = ",".join("U%d" % i for i in range(size - 1))
    components.append("B," + us)
    dependencies.append("B->" + us)
    if variant == "hub":
        # H in every cycle component, derivable from Q0: once in Z it
        # queues them all.
        components = [c + ",H" if c.startswith("Q") else c for c in components]
        dependencies.append("Q0->H")
    if variant == "wide":
        # Every other cycle name in one wide component, queued again each
        # time one of them enters Z.
        components.append(",".join(q(i) for i in range(0, size - 1, 2)))
    for j in range(tests):
        # Enter the cycle at entry and ask for the name half a cycle
        # behind it, which only projections lead back to.
        entry = rng.randrange(size // 2, size)
        target = entry - size // 2
        lhs = "C" if variant == "shared_lhs" else "C%d" % j
        if variant == "shared_rhs":
            target = 0
        components += ["%s,D%d" % (lhs, j), "D%d,%s" % (j, q(entry))]
        dependencies += ["%s->D%d" % (lhs, j), "D%d->%s" % (j, q(entry)),
                         "%s->%s" % (lhs, q(target))]
    if variant == "lost":
        components.append("Zz,Q0")
        dependencies.append("Zz->Y")  # Y is in no component: lost, sorted last
    rng.shuffle(components)
    return components, dependencies


def pair_cycle(size, rng):
    # The cycle of 'cycle_tests' with left sides of two names, which the
    # single-name reachability index cannot follow.
    q = lambda i: "P%d,Q%d" % (i % size, i % size)
    components = ["%s,%s,U%d" % (q(i), q(i + 1), i) for i in range(size - 1)]
    dependencies = ["%s->%s" % (q(i), q(i + 1)) for i in range(size)]
    us = ",".join("U%d" % i for i in range(size - 1))
    components.append("B," + us)
    dependencies.append("B->" + us)
    for j in range(size):
        entry = rng.randrange(size // 2, size)
        components += ["C%d,D%d" % (j, j), "D%d,%s" % (j, q(entry))]
        dependencies += ["C%d->D%d" % (j, j), "D%d->%s" % (j, q(entry)),
                         "C%d->Q%d" % (j, entry - size // 2)]
    rng.shuffle(components)
    return components, dependencies


def lost_chain(size, rng):
    """SIZE components {Ai, Ai+1} with Ai->Ai+1, and Ai->Q for every i,
    where no component holds Q: each lost dependency reaches the rest of the
    chain, so a full report is quadratic in the input."""
    components = ["A%d,A%d" % (i, i + 1) for i in range(size)]
    dependencies = ["A%d->A%d" % (i, i + 1) for i in range(size)]
    dependencies += ["A%d->Q" % i for i in range(size)]
    return components, dependencies


def proof_chain(size, rng):
    """SIZE components {Ai, Ai+1} with Ai->Ai+1, and A0->Ak for every k:
    the proofs together are quadratic in the input."""
    components = ["A%d,A%d" % (i, i + 1) for i in range(size)]
    dependencies = ["A%d->A%d" % (i, i + 1) for i in range(size)]
    dependencies += ["A0->A%d" % k for k in range(2, size + 1)]
    return components, dependencies


def pair_keys(size, rng):
    """One component of SIZE names in pairs Ai<->Bi: 2^(SIZE/2) keys, one
    name of each pair, and in 3NF but not BCNF, which the search can only
    tell by trying every left side."""
    half = size // 2
    components = [",".join(["A%d" % i for i in range(half)] +
                           ["B%d" % i for i in range(half)])]
    dependencies = ["A%d->B%d" % (i, i) for i in range(half)]
    dependencies += ["B%d->A%d" % (i, i) for i in range(half)]
    return components, dependencies


def adjacent_keys(size, rng):
    """One component of SIZE names on a cycle, where each two neighbours
    determine every name: its keys are the neighbouring pairs, and it is in
    BCNF, which the search shows by finding closed every set without
    neighbours (about 1.6^SIZE of them)."""
    names = ["N%d" % i for i in range(size)]
    everything = ",".join(names)
    dependencies = ["%s,%s->%s" % (names[i], names[(i + 1) % size], everything)
                    for i in range(size)]
    return [everything], dependencies


SHAPES = {"synthesis": synthesis, "chain": chain, "derived": derived,
          "failing": failing, "cycle": cycle,
          "cycle_tests": lambda n, rng: cycle(n, rng, n),
          "cycle_shared_lhs": lambda n, rng: cycle(n, rng, n, "shared_lhs"),
          "cycle_shared_rhs": lambda n, rng: cycle(n, rng, n, "shared_rhs"),
          "cycle_lost": lambda n, rng: cycle(n, rng, n, "lost"),
          "cycle_hub": lambda n, rng: cycle(n, rng, n, "hub"),
          "cycle_wide": lambda n, rng: cycle(n, rng, n, "wide"),
          "pair_cycle": pair_cycle, "lost_chain": lost_chain,
          "proof_chain": proof_chain, "pair_keys": pair_keys,
          "adjacent_keys": adjacent_keys}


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
