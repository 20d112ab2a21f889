#!/usr/bin/env python3
"""The page for phones in a real browser (headless Debian chromium through chromedriver): moving the
music slider changes the simulated processor's memory, and a change made by another client moves the
slider. Runs sonexa-sim and sonexa-server as programs; exits 77 (skipped) when chromium or selenium is
missing."""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

SKIP = 77
TIMEOUT = 30


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(condition, what, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if condition():
                return
        except Exception:  # the page or server is not there yet
            pass
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def api(port, method, path, body=None):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request("http://127.0.0.1:%d/api/v1%s" % (port, path), data=data, method=method)
    if data is not None:
        request.add_header("Content-Type", "application/json")
    with urllib.request.urlopen(request, timeout=5) as reply:
        return json.load(reply)


def main():
    server_path, sim_path, output = sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None
    chromium = shutil.which("chromium")
    driver_path = shutil.which("chromedriver")
    try:
        from selenium import webdriver
        from selenium.webdriver.common.by import By
        from selenium.webdriver.common.keys import Keys
    except ImportError:
        print("skipped: python3-selenium is not installed")
        return SKIP
    if not chromium or not driver_path:
        print("skipped: chromium and chromium-driver are not installed")
        return SKIP

    scratch = tempfile.mkdtemp(prefix="sonexa-browser-")
    processes = []
    frames = []
    browser = None
    try:
        sim = subprocess.Popen([sim_path, "--verbose"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        processes.append(sim)
        pts = sim.stdout.readline().strip()

        def read_frames():
            for line in sim.stdout:
                frames.append(line.strip())

        threading.Thread(target=read_frames, daemon=True).start()

        port = free_port()
        env = dict(os.environ, SONEXA_FAST_TIMERS="1", XDG_CONFIG_HOME=os.path.join(scratch, "config"))
        server = subprocess.Popen([server_path, "--port", pts, "--no-system-ports", "--listen", "127.0.0.1:%d" % port],
                                  env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(server)
        wait_for(lambda: api(port, "GET", "/device")["online"], "the server to be online")

        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--no-first-run", "--disable-sync",
                     "--user-data-dir=" + os.path.join(scratch, "chromium"), "--window-size=412,915"):
            options.add_argument(flag)
        service = webdriver.ChromeService(executable_path=driver_path) if hasattr(webdriver, "ChromeService") \
            else webdriver.chrome.service.Service(executable_path=driver_path)
        browser = webdriver.Chrome(service=service, options=options)
        browser.get("http://127.0.0.1:%d/" % port)

        music = browser.find_element(By.ID, "music")
        wait_for(lambda: music.is_enabled(), "the music slider to be live")
        start = int(music.get_attribute("value"))
        assert start == api(port, "GET", "/volumes")["music"]["raw"], "the slider shows the processor's volume"

        # The user moves the slider three steps down: the processor's memory follows, one word at a time.
        browser.execute_script("arguments[0].focus()", music)
        for _ in range(3):
            music.send_keys(Keys.ARROW_LEFT)
        target = start - 3
        frame = "F5 B1 06 B7 1D 01 %02X 00" % target
        wait_for(lambda: any(frame in f for f in frames), "the word write of music volume %d" % target)
        wait_for(lambda: api(port, "GET", "/volumes")["music"]["raw"] == target, "the server to hold %d" % target)

        # Another client changes it: the slider moves, and shows the window's text.
        other = 12 if target != 12 else 13
        api(port, "PUT", "/volumes/music", {"raw": other})
        wait_for(lambda: music.get_attribute("value") == str(other), "the slider to move to %d" % other)
        assert browser.find_element(By.ID, "music-value").text == str(other)

        # A slow network: the page's own write is still on its way when another client's change arrives.
        # The slider keeps the user's value until the write returns, then shows the processor's latest.
        # The page's write replies are held back until the test lets them through.
        browser.execute_script("""
            window.plainFetch = window.fetch;
            window.heldReplies = [];
            window.fetch = (url, init) => window.plainFetch(url, init).then((reply) =>
                init && init.method === 'PUT' ? new Promise((done) => window.heldReplies.push(() => done(reply)))
                                              : reply);
        """)
        mine = other - 1
        browser.execute_script("arguments[0].focus()", music)
        music.send_keys(Keys.ARROW_LEFT)
        wait_for(lambda: api(port, "GET", "/volumes")["music"]["raw"] == mine, "the server to hold %d" % mine)
        later = mine - 2
        api(port, "PUT", "/volumes/music", {"raw": later})
        wait_for(lambda: browser.find_element(By.ID, "music-value").text == str(later), "the value text %d" % later)
        assert music.get_attribute("value") == str(mine), "the slider stays while its write is on the way"
        wait_for(lambda: browser.execute_script("return window.heldReplies.length") > 0, "the page's write")
        browser.execute_script("window.fetch = window.plainFetch; window.heldReplies.forEach((let) => let());")
        wait_for(lambda: music.get_attribute("value") == str(later), "the slider to move to %d after its write" % later)

        # Both languages.
        label = browser.find_element(By.CSS_SELECTOR, "label[for=music] span")
        english = label.text
        browser.find_element(By.ID, "lang").click()
        wait_for(lambda: label.text != english, "the Chinese texts")
        assert label.text == "音乐音量", label.text
        assert browser.find_element(By.ID, "link").get_attribute("data-state") == "online"

        if output:
            browser.save_screenshot(os.path.join(output, "phone-page.png"))
        print("phone page: slider wrote %d, followed %d, and %d after a slow write" % (target, other, later))
        return 0
    finally:
        if browser:
            browser.quit()
        for p in reversed(processes):
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
