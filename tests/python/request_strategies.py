"""Hypothesis strategies for the spellings a request record accepts: a record as a map in any
key order or as the sequence of its values, and a unit enumeration value by name or in a
one-entry map keyed by its name or index."""

from __future__ import annotations

from hypothesis import strategies as st


def record(names, values):
    """A record as a map (in a drawn key order) or as the sequence of its values."""
    return st.one_of(st.just(dict(zip(names, values))), st.just(list(values)),
                     st.permutations(list(zip(names, values))).map(dict))


def records(names, *strategies):
    """A record whose values are drawn from `strategies`, in any accepted spelling."""
    return st.tuples(*strategies).flatmap(lambda values: record(names, values))


def unit_spelling(names):
    """A unit value by name, by name in a one-entry map, or by index in a one-entry map."""
    return st.sampled_from(range(len(names))).flatmap(lambda i: st.sampled_from(
        [names[i], {names[i]: None}, {names[i]: {}}, {i: None}]))
