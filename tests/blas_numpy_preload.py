# SPDX-License-Identifier: MIT
"""numpy's products on libtarvex_blas, loaded with LD_PRELOAD under Debian's numpy and its BLAS.

    blas_numpy_preload.py <path of libtarvex_blas.so>

Runs numpy's matmul, the syrk it uses for a @ a.T, matrix-vector and vector products, on
transposed, Fortran-ordered and sliced operands, in float32 and float64, in child processes:
preloaded on 1 and on 4 threads and on every kernel target the CPU has, and once without the
preload. Every preloaded run must give the same bits, equal to the definition computed here
without BLAS (Python loops over floats, or numpy's element-wise additions one k at a time), and
the run without the preload must differ, so the results really came from the preloaded library.
Exits 77 (skipped) where numpy is missing.
"""
import ctypes
import json
import os
import subprocess
import sys

try:
    import numpy as np
except ImportError:
    print("numpy is not installed: skipped")
    sys.exit(77)


def operand_cases():
    """(name, a function of numpy that calls BLAS, its operands) for both precisions."""
    rng = np.random.default_rng(20270101)
    cases = []
    for dtype in (np.float32, np.float64):
        name = np.dtype(dtype).name

        def draw(*shape):
            return rng.standard_normal(shape).astype(dtype)

        a, b, c = draw(23, 37), draw(37, 19), draw(23, 11)
        v, w, u = draw(37), draw(37), draw(23)
        big_a, big_b = draw(160, 150), draw(150, 170)  # split among threads
        cases += [
            (f"{name} a @ b", lambda x, y: x @ y, (a, b)),
            (f"{name} a.T @ c", lambda x, y: x.T @ y, (a, c)),
            (f"{name} b.T @ a.T", lambda x, y: x.T @ y.T, (b, a)),
            (f"{name} Fortran-ordered a @ b", lambda x, y: np.asfortranarray(x) @ y, (a, b)),
            (f"{name} sliced a @ b", lambda x, y: x[2:20, 3:30] @ y[3:30, 1:], (a, b)),
            (f"{name} a @ a.T", lambda x: x @ x.T, (a,)),
            (f"{name} a.T @ a", lambda x: x.T @ x, (a,)),
            (f"{name} a @ v", lambda x, y: x @ y, (a, v)),
            (f"{name} a.T @ u", lambda x, y: x.T @ y, (a, u)),
            (f"{name} sliced a @ v", lambda x, y: x[:, 3:30] @ y[3:30], (a, v)),
            (f"{name} v @ w", lambda x, y: x @ y, (v, w)),
            (f"{name} strided v @ w", lambda x, y: x[::2] @ y[::2], (v, w)),
            (f"{name} large a @ b", lambda x, y: x @ y, (big_a, big_b)),
            (f"{name} large a @ a.T", lambda x: x @ x.T, (big_a,)),
        ]
    return cases


def defined_product(x, y, loops):
    """x @ y by the definition: sums from +0.0, k increasing, in double, rounded once."""
    wide_x = np.atleast_2d(np.asarray(x, dtype=np.float64))
    wide_y = np.asarray(y, dtype=np.float64)
    vector_y = wide_y.ndim == 1
    if vector_y:
        wide_y = wide_y[:, None]
    rows, depth = wide_x.shape
    cols = wide_y.shape[1]
    if loops:
        xs, ys = wide_x.tolist(), wide_y.tolist()
        sums = []
        for i in range(rows):
            row = []
            for j in range(cols):
                s = 0.0
                for k in range(depth):
                    s = s + xs[i][k] * ys[k][j]
                row.append(s)
            sums.append(row)
        s = np.array(sums, dtype=np.float64)
    else:
        # One element-wise multiply and one add per k: separate IEEE operations, not BLAS.
        s = np.zeros((rows, cols))
        for k in range(depth):
            s = s + wide_x[:, k : k + 1] * wide_y[k : k + 1, :]
    if vector_y:
        s = s[:, 0]
    if np.asarray(x).ndim == 1:
        s = s[0]
    return np.asarray(s).astype(np.asarray(x).dtype)


def reference(name, operands):
    """The definition of the case's result, computed without BLAS."""
    loops = "large" not in name
    x = operands[0]
    expression = name.split(" ", 1)[1]
    if expression.startswith("large"):
        expression = expression[len("large ") :]
    if expression == "a @ b":
        return defined_product(x, operands[1], loops)
    if expression == "a.T @ c":
        return defined_product(x.T, operands[1], loops)
    if expression == "b.T @ a.T":
        return defined_product(x.T, operands[1].T, loops)
    if expression == "Fortran-ordered a @ b":
        return defined_product(x, operands[1], loops)
    if expression == "sliced a @ b":
        return defined_product(x[2:20, 3:30], operands[1][3:30, 1:], loops)
    if expression == "a @ a.T":
        return defined_product(x, x.T, loops)
    if expression == "a.T @ a":
        return defined_product(x.T, x, loops)
    if expression in ("a @ v", "a.T @ u"):
        return defined_product(x if expression == "a @ v" else x.T, operands[1], loops)
    if expression == "sliced a @ v":
        return defined_product(x[:, 3:30], operands[1][3:30], loops)
    if expression == "v @ w":
        return defined_product(x, operands[1], loops)
    if expression == "strided v @ w":
        return defined_product(x[::2], operands[1][::2], loops)
    raise KeyError(name)


def run_child():
    """Computes every case with numpy and prints the bits, the kernel target and the preload."""
    tarvex = ctypes.CDLL("libtarvex.so.0") if "LD_PRELOAD" in os.environ else None
    target = None
    targets = []
    if tarvex is not None:

        class Text(ctypes.Structure):
            _fields_ = [("data", ctypes.c_char_p), ("length", ctypes.c_size_t)]

        tarvex.tarvex_kernel_target.restype = Text
        t = tarvex.tarvex_kernel_target()
        target = t.data[: t.length].decode()
        buffer = (Text * 16)()
        count = tarvex.tarvex_kernel_targets(buffer, 16)
        targets = [buffer[i].data[: buffer[i].length].decode() for i in range(min(count, 16))]
    with open("/proc/self/maps") as maps:
        preloaded = any("libtarvex_blas" in line for line in maps)
    results = {name: np.asarray(f(*operands)).tobytes().hex()
               for name, f, operands in operand_cases()}
    json.dump({"target": target, "targets": targets, "preloaded": preloaded,
               "results": results}, sys.stdout)


def child(library, **env):
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("LD_PRELOAD", "TARVEX_TARGET", "TARVEX_NUM_THREADS")}
    environment.update(env)
    if library is not None:
        environment["LD_PRELOAD"] = library
    output = subprocess.run([sys.executable, __file__, "--child"], env=environment, check=True,
                            capture_output=True, text=True).stdout
    return json.loads(output)


def main():
    library = os.path.abspath(sys.argv[1])
    failures = []
    first = child(library, TARVEX_NUM_THREADS="1")
    if not first["preloaded"]:
        failures.append("libtarvex_blas is not in the preloaded process's maps")
    for name, f, operands in operand_cases():
        expected = np.asarray(reference(name, operands)).tobytes().hex()
        if first["results"][name] != expected:
            failures.append(f"{name}: differs from the definition")
    runs = [("4 threads", child(library, TARVEX_NUM_THREADS="4"))]
    runs += [(f"target {t}", child(library, TARVEX_TARGET=t, TARVEX_NUM_THREADS="4"))
             for t in first["targets"]]
    for label, run in runs:
        if label.startswith("target") and run["target"] != label.split()[1]:
            failures.append(f"{label}: ran on {run['target']}")
        for name, bits in run["results"].items():
            if bits != first["results"][name]:
                failures.append(f"{label}: {name} differs from the run on 1 thread")
    plain = child(None)
    if plain["preloaded"]:
        failures.append("the run without LD_PRELOAD has libtarvex_blas loaded")
    if plain["results"]["float64 large a @ b"] == first["results"]["float64 large a @ b"]:
        failures.append("numpy's own BLAS gives the same bits: the preload proves nothing")
    print(f"{len(runs) + 2} runs, targets {first['targets']}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--child"]:
        run_child()
    else:
        sys.exit(main())
