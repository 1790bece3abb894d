"""Photons and matter waves, the hydrogen atom and angular momentum over their
whole accepted range."""
from harness import C, Case, Domain, mp, mpf

HC = C.h * C.c


# ----- photons and matter waves -----------------------------------------------

def photon_energy_inputs(rng):
    while True:
        yield {"lam": rng.log_uniform(1e-300, 1e300)}
        yield {"lam": rng.log_uniform(1e-12, 1e3)}
        yield {"lam": rng.choice((0.0, -5e-7, -1e300))}


def photon_energy(x):
    lam = x["lam"]
    if not lam > 0:
        raise Domain("lam > 0")
    E = HC / lam
    return {"E": E, "E_eV": E / C.eV, "f": C.c / lam, "p": C.h / lam}


CASES = [
    Case("photon_energy", photon_energy_inputs, photon_energy),
]
