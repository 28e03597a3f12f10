"""How soon Ctrl+C stops quorin.solve (and then quorin.franck_condon): a SIGINT is sent to the process at a series of moments
into a run of QUORIN_BENCH_POINTS grid points (default 5000, Morse, vectors and all), and the
time from the signal to the KeyboardInterrupt is printed for each, with the largest. The
signal is a real one (os.kill), as the terminal's Ctrl+C is; each moment falls in another part
of the run (the matrix, the reduction, the accumulation, the QL iterations). Stops at the first
moment past the end of the run."""
import os
import signal
import threading
import time

import quorin

POINTS = int(os.environ.get("QUORIN_BENCH_POINTS", "5000"))
MORSE = quorin.Morse(re=1.2746, beta=1.8677, de=37244)


def stop_after(delay, call=None):
    """Seconds from the signal to KeyboardInterrupt, or None when the run ended first."""
    sent = []

    def fire():
        sent.append(time.perf_counter())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(delay, fire)
    try:
        timer.start()
        if call is None:
            quorin.solve(MORSE, xmin=0.8, xmax=3.0, points=POINTS, mass=0.979593, levels=1)
        else:
            call()
        timer.cancel()
        timer.join()
        time.sleep(0.5)  # a signal sent just as the run ended is taken here
        return None
    except KeyboardInterrupt:
        caught = time.perf_counter()
        timer.join()
        return caught - sent[0] if sent else None


def main():
    start = time.perf_counter()
    print(f"quorin.solve at {POINTS} points: Ctrl+C (SIGINT) at t seconds into the run")
    worst = 0.0
    delay = 0.05
    while True:
        latency = stop_after(delay)
        if latency is None:
            print(f"  t = {delay:7.2f} s: the run had ended")
            break
        worst = max(worst, latency)
        print(f"  t = {delay:7.2f} s: KeyboardInterrupt after {latency * 1000:6.1f} ms")
        delay *= 1.6
    print(f"largest delay: {worst * 1000:.1f} ms (over {time.perf_counter() - start:.0f} s)")

    # quorin.franck_condon of every level of two 710-point runs, all populated, broadened by
    # Lorentzians: the products, then the profile.
    grid = dict(xmin=0.8, xmax=3.0, points=710, mass=0.979593)
    lower = quorin.solve(MORSE, **grid)
    upper = quorin.solve(quorin.Morse(re=1.52, beta=1.55, de=21000), **grid)
    print("quorin.franck_condon of all 710 levels of each of two runs: Ctrl+C at t seconds into it")
    worst, delay = 0.0, 0.02
    while True:
        latency = stop_after(delay, lambda: quorin.franck_condon(lower, upper, Te=24000, levels="all", T=1e6,
                                                                spectrum="emission", shape="lorentzian", fwhm=100))
        if latency is None:
            print(f"  t = {delay:7.2f} s: the analysis had ended")
            break
        worst = max(worst, latency)
        print(f"  t = {delay:7.2f} s: KeyboardInterrupt after {latency * 1000:6.1f} ms")
        delay *= 1.6
    print(f"largest delay: {worst * 1000:.1f} ms")


if __name__ == "__main__":
    main()
