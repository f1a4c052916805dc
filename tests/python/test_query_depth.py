"""Deep trees inside a query plan: predicates nested through `Not` and operator lists nested
through the branches of `FuseRrf` decode, write back and free on a thread with a small stack.
The plan's readers set no depth limit of their own: the frame's depth budget (1024 containers)
is the only bound, and the deepest trees it admits are checked on either side of it."""

from __future__ import annotations

from orvane.numeric import _canonical_request_body
from request_frames import PREFIX, f32, fixarray, fixint, fixmap, fixstr, request, run_on_small_stack, text

NAME = "TxnUnifiedQuery"
DEPTH = "depth limit exceeded"
HEAD = fixmap(2) + fixstr("method") + text(NAME) + fixstr("params")


def plan_params(ops: bytes) -> bytes:
    return fixmap(2) + fixstr("txn_id") + fixstr("t") + fixstr("plan") + fixmap(1) + fixstr("ops") + ops


def plan_frame(ops: bytes) -> bytes:
    return request(text(NAME), ("params", plan_params(ops)))


def canonical(ops: bytes) -> bytes:
    return HEAD + plan_params(ops)


def as_frame(body: bytes) -> bytes:
    """A canonical body sent again as a request frame."""
    assert body.startswith(HEAD)
    return request(text(NAME), ("params", body[len(HEAD):]))


def outcome(frame_bytes: bytes) -> bytes | str:
    try:
        return _canonical_request_body(frame_bytes)
    except ValueError as error:
        return str(error)


def on_small_stack(*frames: bytes) -> list[bytes | str]:
    """The outcome of each frame, and for an accepted one also of its body sent again."""
    results: list[bytes | str] = []

    def run():
        for frame_bytes in frames:
            result = outcome(frame_bytes)
            results.append(result)
            results.append(outcome(as_frame(result)) if isinstance(result, bytes) else result)

    run_on_small_stack(run)
    return results


# --- predicates nested through Not ----------------------------------------------------------

IS_NULL = fixmap(1) + fixstr("IsNull") + fixmap(1) + fixstr("prop") + fixstr("k")
NOT = fixmap(1) + fixstr("Not") + fixmap(1) + fixstr("pred")   # the canonical form
NOT_SEQUENCE = fixmap(1) + fixstr("Not") + fixarray(1)        # the body as a sequence
IS_NULL_SEQUENCE = fixmap(1) + fixstr("IsNull") + fixarray(1) + fixstr("k")


def not_chain(levels: int, head: bytes = NOT, leaf: bytes = IS_NULL) -> bytes:
    """The ops of a plan: one DecisionScan whose only predicate is `levels` Not around IsNull."""
    return (fixarray(1) + fixmap(1) + fixstr("DecisionScan") + fixmap(1) + fixstr("preds") + fixarray(1)
            + head * levels + leaf)


# The frame, params, plan, ops, the DecisionScan operator, its body and its predicate list
# take seven containers; each Not two (its tag map and its body), IsNull two more: 507
# levels end at depth 1023 and 508 cross the budget.
DEEPEST_NOT = 507


def test_five_hundred_nested_not_on_a_small_stack():
    deep, again, deepest, deepest_again, past = on_small_stack(
        plan_frame(not_chain(500, NOT_SEQUENCE, IS_NULL_SEQUENCE)),
        plan_frame(not_chain(DEEPEST_NOT)),
        plan_frame(not_chain(DEEPEST_NOT + 1)),
    )[:5]
    assert deep == canonical(not_chain(500))
    assert again == deep
    assert deepest == canonical(not_chain(DEEPEST_NOT))
    assert deepest_again == deepest
    assert past == PREFIX + DEPTH


# --- operator lists nested through FuseRrf --------------------------------------------------

SCAN_ALL = fixmap(1) + fixstr("ScanAll") + fixmap(0)
# FuseRrf {branches: [[inner]], k: 60.0}: the inner operator is the only one of the only branch.
FUSE = fixmap(1) + fixstr("FuseRrf") + fixmap(2) + fixstr("branches") + fixarray(1) + fixarray(1)
FUSE_END = fixstr("k") + f32(60.0)
# The same as a sequence body [[[inner]], 60] with k given as an integer.
FUSE_SEQUENCE = fixmap(1) + fixstr("FuseRrf") + fixarray(2) + fixarray(1) + fixarray(1)
FUSE_SEQUENCE_END = fixint(60)


def fusion_chain(levels: int, head: bytes = FUSE, end: bytes = FUSE_END) -> bytes:
    """The ops of a plan: `levels` FuseRrf, each the single branch operator of the one above."""
    return fixarray(1) + head * levels + SCAN_ALL + end * levels


# Frame, params, plan and ops take four containers; each FuseRrf four (tag map, body, branch
# list, branch), ScanAll two: 254 levels end at depth 1022 and 255 cross the budget.
DEEPEST_FUSION = 254


def test_two_hundred_fifty_nested_fusions_on_a_small_stack():
    deep, again, deepest, deepest_again, past = on_small_stack(
        plan_frame(fusion_chain(250, FUSE_SEQUENCE, FUSE_SEQUENCE_END)),
        plan_frame(fusion_chain(DEEPEST_FUSION)),
        plan_frame(fusion_chain(DEEPEST_FUSION + 1)),
    )[:5]
    assert deep == canonical(fusion_chain(250))
    assert again == deep
    assert deepest == canonical(fusion_chain(DEEPEST_FUSION))
    assert deepest_again == deepest
    assert past == PREFIX + DEPTH


def test_a_failure_deep_inside_is_returned_unchanged():
    bad_leaf = fixmap(1) + fixstr("IsNull") + fixarray(0)
    assert on_small_stack(plan_frame(not_chain(500, NOT, bad_leaf)))[0] == (
        PREFIX + "invalid length 0, expected struct variant Pred::IsNull with 1 element")
