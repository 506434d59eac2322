"""A stand-in lobby web server on loopback: serves the test lobby page and the match files.

GET /lobby?files=a.bat,b.bat  the page, which downloads the files in turn
GET /match/<name>             a lobby batch file, as an attachment
GET /taken/<name>             "yes" once <name> has been downloaded and has left the downloads folder
GET /done                     the page reports that it has finished
"""
import http.server
import os
import threading
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))


def batch_text(name):
    """What a lobby file says: start the emulator copy of its slot and connect it."""
    lower = name.lower()
    exe = "mednafen_p1.exe" if ("host" in lower or "lurker_1" in lower) else "mednafen_p2.exe"
    return ("@echo off\r\n"
            f"{exe} -connect -netplay.host 127.0.0.1 -netplay.port 4046 games\\demo.cue\r\n")


class LobbyServer:
    def __init__(self, downloads_folder):
        self.downloads_folder = downloads_folder
        self.served = []
        self.done = threading.Event()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                url = urllib.parse.urlparse(self.path)
                path = urllib.parse.unquote(url.path)
                if path == "/lobby":
                    with open(os.path.join(HERE, "lobby_page.html"), "rb") as f:
                        self.reply(200, f.read(), "text/html; charset=utf-8")
                elif path.startswith("/match/"):
                    name = path[len("/match/"):]
                    server.served.append(name)
                    self.reply(200, batch_text(name).encode("ascii"), "application/octet-stream",
                               {"Content-Disposition": f'attachment; filename="{name}"'})
                elif path.startswith("/taken/"):
                    name = path[len("/taken/"):]
                    gone = not os.path.exists(os.path.join(server.downloads_folder, name))
                    self.reply(200, b"yes" if gone and name in server.served else b"no", "text/plain")
                elif path == "/done":
                    server.done.set()
                    self.reply(200, b"ok", "text/plain")
                else:
                    self.reply(404, b"", "text/plain")

            def reply(self, code, body, content_type, headers=None):
                self.send_response(code)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                for key, value in (headers or {}).items():
                    self.send_header(key, value)
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()
