"""Running out of memory while a request is canonicalised raises MemoryError.

The process must survive: the failure is reported as a Python exception and the
module keeps working afterwards. The test runs in a child process whose address
space is capped just above what the frame itself needs.
"""

import subprocess
import sys
import textwrap

CHILD = textwrap.dedent(
    """
    import resource

    from orvane.numeric import _canonical_request_body

    def fixstr(text):
        data = text.encode()
        return bytes([0xA0 | len(data)]) + data

    size = 256 * 1024 * 1024
    payload = bytes([0xC6]) + size.to_bytes(4, "big") + bytes(size)
    frame = (bytes([0x86]) + fixstr("id") + b"\\x01" + fixstr("graph") + fixstr("g")
             + fixstr("auth_token") + fixstr("t") + fixstr("agent_id") + b"\\xc0"
             + fixstr("method") + fixstr("AddNode") + fixstr("params")
             + bytes([0x82]) + fixstr("node_id") + fixstr("n")
             + fixstr("properties_msgpack") + payload)

    with open("/proc/self/statm") as f:
        pages = int(f.read().split()[0])
    in_use = pages * resource.getpagesize()
    resource.setrlimit(resource.RLIMIT_AS, (in_use + size // 2, resource.RLIM_INFINITY))
    try:
        _canonical_request_body(frame)
    except MemoryError:
        print("MemoryError")
    ping = (bytes([0x85]) + fixstr("id") + b"\\x01" + fixstr("graph") + fixstr("g")
            + fixstr("auth_token") + fixstr("t") + fixstr("agent_id") + b"\\xc0"
            + fixstr("method") + fixstr("Ping"))
    print(_canonical_request_body(ping).hex())
    """
)


def test_exhausted_memory_raises_memory_error_and_the_module_keeps_working():
    child = subprocess.run([sys.executable, "-c", CHILD], capture_output=True, text=True, timeout=120)
    assert child.returncode == 0, child.stderr
    assert child.stdout.split() == ["MemoryError", "81a66d6574686f64a450696e67"]
