"""Requests nested inside the operations of change-envelope drafts, as deep as the
frame's depth budget allows, on a thread with a small stack."""

from __future__ import annotations


from orvane.numeric import _canonical_request_body
from request_frames import ENVELOPE, PREFIX, fixint, frame, map_header, request, run_on_small_stack, text

DEPTH = "depth limit exceeded"
NAME = "ApplyChangeEnvelopeDraft"


def entries(*pairs: tuple[str, bytes]) -> bytes:
    return map_header(len(pairs)) + b"".join(text(k) + v for k, v in pairs)


# The params of one draft application up to its single operation's `method`; every map
# holds the nested value last, so a nesting is a prefix repeated.
PRIVACY = entries(("policy_version", text("1")), ("sanitizer_version", text("1")),
                  ("sanitized_payload_digest", text("x")))
CONTENT_VERSION = entries(("object_id", text("o")), ("digest_algorithm", text("sha256")), ("digest", text("d")),
                          ("source_version", entries(("kind", text("sequence")), ("value", fixint(1)))))
HEAD = (map_header(1) + text("draft")
        + map_header(5) + text("schema_version") + fixint(1) + text("envelope_id") + text("d")
        + text("privacy") + PRIVACY + text("content_version") + CONTENT_VERSION
        + text("mutation") + map_header(2) + text("batch_id") + text("b") + text("operations") + b"\x91"
        + map_header(4) + text("ordinal") + fixint(0) + text("surface") + text("graph")
        + text("domain") + text("graph_rows") + text("method"))
NESTED_METHOD = map_header(2) + text("method") + text(NAME) + text("params")
INNERMOST = entries(("method", text("GetLedger")))


def nested_frame(levels: int) -> bytes:
    """A draft application whose operation applies a draft, `levels` times in all."""
    params = HEAD + (NESTED_METHOD + HEAD) * (levels - 1) + INNERMOST
    return request(text(NAME), ("params", params))


def as_frame(body: bytes) -> bytes:
    """A canonical method body sent again as a request frame."""
    head = b"\x82\xa6method" + text(NAME) + b"\xa6params"
    assert body.startswith(head)
    return frame(*ENVELOPE, ("method", text(NAME)), ("params", body[len(head):]))


def outcome(frame_bytes: bytes) -> bytes | str:
    try:
        return _canonical_request_body(frame_bytes)
    except ValueError as error:
        return str(error)


# Each level adds six containers (params, draft, mutation, operations, operation, method),
# so 170 levels end at depth 1023 and the 171st crosses the budget.
DEEPEST = 170


def test_deepest_nesting_decodes_writes_and_frees_on_a_small_stack():
    results: list[bytes | str] = []

    def run():
        deepest = outcome(nested_frame(DEEPEST))
        results.append(deepest)
        results.append(outcome(as_frame(deepest)) if isinstance(deepest, bytes) else "not accepted")
        results.append(outcome(nested_frame(DEEPEST + 1)))

    run_on_small_stack(run)
    deepest, again, one_more = results
    assert isinstance(deepest, bytes), deepest
    assert again == deepest
    assert one_more == PREFIX + DEPTH


def test_shallow_nesting_is_a_fixed_point():
    body = _canonical_request_body(nested_frame(2))
    assert _canonical_request_body(as_frame(body)) == body
    assert body.count(text("GetLedger")) == 1 and body.count(text(NAME)) == 2
