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
Projection shapes, one component of SIZE names for --project:

  project_chain  the chain A0->A1->... as one component, after 20 others.
  project_dense  SIZE of 2 x SIZE names, 4 x SIZE random dependencies.
  project_small  pairs Ai->Bi, and 3,000 dependencies Ai,Aj->Ck that leave.
  project_free   each name follows from all the others: 2^SIZE free sets.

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

Families against the engine's remaining quadratic paths; SIZE is the
length of the chain, cycle or hub:

  pair_chain     a chain of components {Pi, Qi, Pi+1, Qi+1} with
                 Pi,Qi->Pi+1,Qi+1, and SIZE dependencies from a random
                 link to the chain's far end.
  hub_held       a name H held by 3 x SIZE components {Cj, H}, {H, Mj} and
                 {H, Ej}, with Cj->Mj->H and H->Nj->Ej, and the SIZE tests
                 Cj->Ej routed through H.
  wide_entry     'cycle' with 16 tests, where each Qi brings a name Wi of
                 one wide component {W0, ...} into Z, one name at a time.
  hub_lhs        components {H, Ai, Ai+1} with H,Ai->Ai+1: a hub name on the
                 left side of every dependency, and tests H,Ai->Aj.
  ladder         two chains Ai->Ai+1 and Bi->Bi+1 with rungs Ai->Bi, where
                 a depth-first tree entering the B chain from A0 covers the
                 rungs only one way, and tests Ai->Bj (i < j).
  ladder_lost    'ladder' ending in a lost dependency that sorts last.
  huge_rhs       SIZE tests, each of whose evaluations fires one dependency
                 zK->{V0, ..., V(SIZE-1)} on the way to its target; not
                 preserving, but the lost dependencies sort last.
  wide_copies    SIZE copies of a 64-name component and SIZE of a second
                 one that differs from it in one name, with dependencies
                 over both that only one last component holds.
  cycle_chain    a chain of two-name cycles Ai<->Bi with Ai->Ai+1, whose
                 far end derives Z, and components {Ai, Bi, Z}: the closure
                 of each cycle holds the whole chain below it, so every
                 component's keys need a closure of its own; Ai->Ai+1 are
                 all lost, and Z, held by every component, is on no left
                 side.
  gap_chain      SIZE components {Ai, Ai+1} with Ai->Ai+1 and a gap (no
                 component) every 100 links: no closure decides the join,
                 and its chase would give every row a symbol on every
                 later name; lossy and not preserving.
  key_star       SIZE components {K, Ai} and one {Z, Y}, with K->A0...
                 and Z->K: a lossy join whose chase would hold SIZE x SIZE
                 cells.
  lonely_cycles  one component of SIZE names (at most 63), each on a
                 10-cycle of its own: nothing holds inside it, BCNF.

Families against the explainer's evidence, each at the checker's pace
only if the explainer shares work across dependencies; SIZE is the length
of the chain:

  lost_held      'lost_chain' with Q held by a component {Q, W} into which
                 only W->Q leads: every lost dependency's search reaches
                 the rest of the chain and Q's component.
  lost_pairs     the same with two-name links {Ai, Bi, Ai+1, Bi+1},
                 Ai,Bi->Ai+1,Bi+1, and Ai,Bi->Q lost.
  branch_proofs  a chain Ai->Ai+1 with side names Si<->Ai on components
                 {Ai, Si}, and one wide component of every Si holding the
                 tests Si->Sj (i < j): preserving, each proof walks the
                 chain back through the side branches.
  lost_fan       'lost_held' with SIZE sources Sj, each on a component
                 {Sj, A0} with Sj->A0, and each losing Sj->Q.
  wide_lhs       SIZE copies of two wide components of 32 names, and SIZE
                 dependencies whose left side is a whole wide component
                 and whose right side only a last component holds.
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


def pair_chain(size, rng):
    """A chain of two-name links, and dependencies into its far end."""
    link = lambda i: "P%d,Q%d" % (i, i)
    components = ["%s,%s" % (link(i), link(i + 1)) for i in range(size)]
    dependencies = ["%s->%s" % (link(i), link(i + 1)) for i in range(size)]
    for _ in range(size):
        k = rng.randrange(size - 1)
        dependencies.append("%s->P%d" % (link(k), size))
    rng.shuffle(components)
    return components, dependencies


def hub_held(size, rng):
    """H in 3 x SIZE components; each test's Z holds H after one step,
    which queues every one of them."""
    components, dependencies = [], []
    for j in range(size):
        # Cj->H and H->Ej hold only through projections: Cj->Mj->H and
        # H->Nj->Ej run through names of other components.
        components += ["C%d,H" % j, "H,M%d" % j, "H,E%d" % j, "E%d,N%d" % (j, j)]
        dependencies += ["C%d->M%d" % (j, j), "M%d->H" % j, "H->M%d" % j,
                         "H->N%d" % j, "N%d->E%d" % (j, j), "E%d->N%d" % (j, j),
                         "C%d->E%d" % (j, j)]
    rng.shuffle(components)
    return components, dependencies


def wide_entry(size, rng):
    """'cycle' with 16 tests, where each cycle name Qi brings a name Wi of
    one wide component into Z: the walk back enters it a name at a time."""
    components, dependencies = cycle(size, rng, 16)
    components += ["Q%d,W%d" % (i, i) for i in range(size)]
    components.append(",".join("W%d" % i for i in range(size)))
    dependencies += ["Q%d->W%d" % (i, i) for i in range(size)]
    return components, dependencies


def hub_lhs(size, rng):
    """A hub name on the left side of every dependency inside a component."""
    components = ["H,A%d,A%d" % (i, i + 1) for i in range(size)]
    dependencies = ["H,A%d->A%d" % (i, i + 1) for i in range(size)]
    for _ in range(size):
        i = rng.randrange(size - 1)
        dependencies.append("H,A%d->A%d" % (i, rng.randrange(i + 2, size + 1)))
    return components, dependencies


def ladder(size, rng, lost=False):
    """Two chains joined by rungs; the B chain's first link is listed first,
    so that a depth-first walk from A0 takes the whole B chain below B0."""
    components = ["A0,B0"]
    dependencies = ["A0->B0"]
    for i in range(size):
        components += ["B%d,B%d" % (i, i + 1), "A%d,A%d" % (i, i + 1),
                       "A%d,B%d" % (i + 1, i + 1)]
        dependencies += ["B%d->B%d" % (i, i + 1), "A%d->A%d" % (i, i + 1),
                         "A%d->B%d" % (i + 1, i + 1)]
    for _ in range(size):
        i = rng.randrange(1, size)
        dependencies.append("A%d->B%d" % (i, rng.randrange(i + 1, size + 1)))
    if lost:
        components.append("Zz,B%d" % size)
        dependencies.append("Zz->Y")  # Y is in no component: lost, sorted last
    return components, dependencies


def huge_rhs(size, rng):
    """Each test's evaluation needs a closure under F that fires
    zK->{V0, ..., V(SIZE-1)} before it reaches the name it looks for. The
    dependencies into zK are lost, but sort after every test."""
    vs = ",".join("V%d" % i for i in range(size))
    components, dependencies = [], ["zK->" + vs]
    for j in range(size):
        components += ["X%d,Y%d" % (j, j), "X%d,zC%d,D%d" % (j, j, j)]
        dependencies += ["Y%d->X%d" % (j, j), "X%d->zC%d" % (j, j),
                         "zC%d->zK" % j, "zC%d,zK->zG%d" % (j, j),
                         "zG%d->D%d" % (j, j), "Y%d->D%d" % (j, j)]
    return components, dependencies


def wide_copies(size, rng):
    """Copies of two wide components of 64 names that differ in one, and a
    last one holding both: every name of each dependency is held by SIZE
    components or more, and only the last holds them all. Each dependency
    leaves out its own two or three names of the first component."""
    width = 64
    # Each dependency leaves out its own 2 or 3 of the first 63 names.
    if size > 63 * 62 // 2 + 63 * 62 * 61 // 6:
        raise SystemExit("wide_copies: at most 41,664 dependencies")
    a = ["A%d" % i for i in range(width)]
    components = [",".join(a)] * size + [",".join(a[:-1] + ["B"])] * size
    components.append(",".join(a + ["B"]))
    dependencies, used = [], set()
    while len(dependencies) < size:
        missing = tuple(sorted(rng.sample(range(width - 1), rng.randint(2, 3))))
        if missing in used:
            continue
        used.add(missing)
        lhs = [n for i, n in enumerate(a) if i not in missing] + ["B"]
        dependencies.append(",".join(lhs) + "->" + a[missing[0]])
    return components, dependencies


def cycle_chain(size, rng):
    """A chain of two-name cycles Ai<->Bi, Ai->Ai+1, whose far end derives
    Z, held by every component {Ai, Bi, Z}: each cycle's closure holds all
    the chain below it, a different closed set for each."""
    components = ["A%d,B%d,Z" % (i, i) for i in range(size)]
    dependencies = []
    for i in range(size):
        dependencies += ["A%d->B%d" % (i, i), "B%d->A%d" % (i, i),
                         "A%d->A%d" % (i, i + 1)]
    dependencies.append("A%d->Z" % size)
    rng.shuffle(components)
    return components, dependencies


def gap_chain(size, rng):
    """A chain Ai->Ai+1 whose components leave out every hundredth link, so
    that no component's closure decides the join and the chase must."""
    components = ["A%d,A%d" % (i, i + 1) for i in range(size) if i % 100 != 99]
    dependencies = ["A%d->A%d" % (i, i + 1) for i in range(size)]
    return components, dependencies


def key_star(size, rng):
    """Components {K, Ai} and {Z, Y}, with K->A0...A(SIZE-1) and Z->K: a
    lossy join whose chase would fill rows x names."""
    components = ["K,A%d" % i for i in range(size)] + ["Z,Y"]
    dependencies = ["K->" + ",".join("A%d" % i for i in range(size)), "Z->K"]
    return components, dependencies


def lonely_cycles(size, rng):
    """One component of up to 63 names, each on a 10-cycle of F of its own:
    nothing connects them, so the component is in BCNF with one key."""
    names = ["N%d" % i for i in range(min(size, 63))]
    dependencies = []
    for i, name in enumerate(names):
        ring = [name] + ["C%d_%d" % (i, k) for k in range(1, 10)]
        dependencies += ["%s->%s" % (ring[k], ring[(k + 1) % 10])
                         for k in range(10)]
    return [",".join(names)], dependencies


def hub_cycles(size, rng):
    """SIZE two-name cycles Ai<->Bi that each derive the 15 hubs H0..H14; a
    17-name component {X, Y, H0..H14} whose X reaches the cycles, so that
    the walks for its keys meet the hubs in every cycle's closed set; and
    H0..H14->Y, which keeps the hubs on a left side."""
    hubs = ["H%d" % k for k in range(15)]
    components = ["A%d,B%d" % (i, i) for i in range(size)]
    components.append(",".join(["X", "Y"] + hubs))
    dependencies = []
    for i in range(size):
        dependencies += ["A%d->B%d" % (i, i), "B%d->A%d" % (i, i),
                         "A%d->%s" % (i, ",".join(hubs))]
    dependencies += ["X->" + ",".join("A%d" % i for i in range(size)),
                     ",".join(hubs) + "->Y"]
    return components, dependencies


def pairs_then_pair(size, rng):
    """A component of SIZE names in two-way pairs Pi<->Qi, then {X, Y} with
    X->Y: the small component is decided whatever the large one spent."""
    pairs = size // 2
    names = ["P%d" % i for i in range(pairs)] + ["Q%d" % i for i in range(pairs)]
    dependencies = []
    for i in range(pairs):
        dependencies += ["P%d->Q%d" % (i, i), "Q%d->P%d" % (i, i)]
    return [",".join(names), "X,Y"], dependencies + ["X->Y"]


def random_wide(size, rng):
    """SIZE random components of 20 of 100 names, and 200 random
    dependencies of one or two names on the left over the same names."""
    names = ["N%d" % i for i in range(100)]
    components = [",".join(rng.sample(names, 20)) for _ in range(size)]
    dependencies = ["%s->%s" % (",".join(rng.sample(names, rng.randint(1, 2))),
                                rng.choice(names)) for _ in range(200)]
    return components, dependencies


def lost_held(size, rng, width=1):
    """A chain of links of WIDTH names, each link losing its dependency on
    Q, which a component {Q, W} holds with only W->Q leading into it."""
    names = ["A", "B"][:width]
    link = lambda i: ",".join("%s%d" % (n, i) for n in names)
    components = ["%s,%s" % (link(i), link(i + 1)) for i in range(size)]
    components.append("Q,W")
    dependencies = ["%s->%s" % (link(i), link(i + 1)) for i in range(size)]
    dependencies.append("W->Q")
    dependencies += ["%s->Q" % link(i) for i in range(size)]
    rng.shuffle(components)
    return components, dependencies


def lost_fan(size, rng):
    """Sources fanning into one chain, each losing its dependency on Q."""
    components, dependencies = lost_held(size, rng)
    components += ["S%d,A0" % j for j in range(size)]
    dependencies += ["S%d->A0" % j for j in range(size)]
    dependencies += ["S%d->Q" % j for j in range(size)]
    return components, dependencies


def branch_proofs(size, rng):
    """A chain with side names Si<->Ai and a wide component of every Si
    holding the tests Si->Sj, each proved by walking the chain."""
    components = ["A%d,A%d" % (i, i + 1) for i in range(size)]
    components += ["A%d,S%d" % (i, i) for i in range(size + 1)]
    components.append(",".join("S%d" % i for i in range(size + 1)))
    dependencies = ["A%d->A%d" % (i, i + 1) for i in range(size)]
    dependencies += ["A%d->S%d" % (i, i) for i in range(size + 1)]
    dependencies += ["S%d->A%d" % (i, i) for i in range(size + 1)]
    for _ in range(size):
        i, j = sorted(rng.sample(range(size + 1), 2))
        dependencies.append("S%d->S%d" % (i, j))
    rng.shuffle(components)
    return components, dependencies


def wide_lhs(size, rng):
    """Copies of two wide components of 32 names, dependencies whose left
    side is a whole wide component, and a last component that holds each
    dependency's right side with the left side."""
    width = 32
    a = ["A%d" % i for i in range(width)]
    b = a[:-1] + ["B"]
    components = [",".join(a)] * size + [",".join(b)] * size
    components.append(",".join(a + ["B"] + ["R%d" % k for k in range(size)]))
    dependencies = []
    for k in range(size):
        lhs = a if k % 2 == 0 else b
        dependencies.append(",".join(lhs) + "->R%d" % k)
    return components, dependencies


def project_chain(size, rng):
    """One component of SIZE names A0..A(SIZE-1) with the chain Ai->Ai+1,
    listed after 20 components of two names each: its projection is the
    chain itself."""
    names = ["A%d" % i for i in range(size)]
    components = ["X%d,Y%d" % (i, i) for i in range(20)] + [",".join(names)]
    dependencies = ["%s->%s" % (a, b) for a, b in zip(names, names[1:])]
    dependencies += ["X%d->Y%d" % (i, i) for i in range(20)]
    return components, dependencies


def project_dense(size, rng):
    """One component of SIZE names out of 2 x SIZE, and 4 x SIZE random
    dependencies with one to three names on the left over all of them, so
    that much of F runs through names outside the component."""
    names = ["N%d" % i for i in range(2 * size)]
    components = [",".join(names[:size])]
    dependencies = ["%s->%s" % (",".join(rng.sample(names, rng.randint(1, 3))),
                                rng.choice(names)) for _ in range(4 * size)]
    return components, dependencies


def project_small(size, rng):
    """One component of SIZE names in pairs Ai, Bi with Ai->Bi, and many
    small dependencies Ai,Aj->Ck to 3,000 names outside it: its free sets
    are every set of A names."""
    half = size // 2
    component = ["A%d" % i for i in range(half)] + ["B%d" % i for i in range(size - half)]
    dependencies = ["A%d->B%d" % (i, i) for i in range(min(half, size - half))]
    for k in range(3000):
        i, j = rng.sample(range(half), 2)
        dependencies.append("A%d,A%d->C%d" % (i, j, k))
    return [",".join(component)], dependencies


def project_free(size, rng):
    """One component of SIZE names in which every name but one leaves the
    last one to follow: each name follows from all the others, so every
    set of fewer than SIZE - 1 names is free, the projection's worst case
    (2^SIZE sets)."""
    names = ["A%d" % i for i in range(size)]
    dependencies = [",".join(n for n in names if n != a) + "->" + a for a in names]
    return [",".join(names)], dependencies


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
          "adjacent_keys": adjacent_keys, "pair_chain": pair_chain,
          "hub_held": hub_held, "wide_entry": wide_entry, "hub_lhs": hub_lhs,
          "ladder": ladder, "ladder_lost": lambda n, rng: ladder(n, rng, True),
          "huge_rhs": huge_rhs, "wide_copies": wide_copies,
          "cycle_chain": cycle_chain, "gap_chain": gap_chain,
          "key_star": key_star, "lonely_cycles": lonely_cycles,
          "hub_cycles": hub_cycles, "pairs_then_pair": pairs_then_pair,
          "random_wide": random_wide, "project_chain": project_chain,
          "project_dense": project_dense, "project_small": project_small,
          "project_free": project_free, "lost_held": lost_held,
          "lost_pairs": lambda n, rng: lost_held(n, rng, 2),
          "lost_fan": lost_fan, "branch_proofs": branch_proofs,
          "wide_lhs": wide_lhs}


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
