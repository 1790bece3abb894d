"""Special relativity over its whole accepted range."""
from harness import C, Case, Domain, mp, mpf


def lorentz_factor_inputs(rng):
    while True:
        yield {"v": rng.log_uniform(1e-300, 2.99792457e8)}
        yield {"v": rng.below(2.99792458e8)}
        yield {"v": 0.0}


def lorentz_factor(x):
    v = x["v"]
    if v < 0 or v >= C.c:
        raise Domain("0 <= v < c")
    beta = v / C.c
    gamma = 1 / mp.sqrt(1 - beta ** 2)
    return {"gamma": gamma, "beta": beta, "gamma_minus_1": beta ** 2 / (mp.sqrt(1 - beta ** 2) * (1 + mp.sqrt(1 - beta ** 2)))}


CASES = [
    Case("lorentz_factor", lorentz_factor_inputs, lorentz_factor),
]
