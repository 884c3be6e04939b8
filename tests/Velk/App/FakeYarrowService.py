"""The Yarrow service as velk-app meets it, on 127.0.0.1 under the path prefix "/svc": a small product
with pull requests in several columns, notifications, specs, features and a digest, the fixtures
of tests/Velk/Yarrow where they exist, and pins that can be created and deleted. Anything else gets
the service's 404 error body. Every request is recorded as (method, path with its query, body)."""
import datetime
import http.server
import json
import os
import threading
import urllib.parse
import uuid

APP_ID = "0f8fad5b-d9cb-469f-a165-708677289501"


def _ago(hours):
    moment = datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(hours=hours)
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ")


def _pull_request(number, title, status, author, hours):
    return {"id": f"5e1a0000-0000-4000-8000-{number:012d}", "repository": "velk/app", "pr_number": number,
            "title": title, "draft": False, "status": status, "author_login": author, "opened_at": _ago(hours),
            "created_at": _ago(hours), "last_event_at": _ago(hours / 2), "feature_tag_ids": []}


def _routes(fixtures):
    def fixture(name):
        with open(os.path.join(fixtures, name)) as file:
            return json.load(file)

    feature_page = fixture("feature-page.json")
    return {
        "/api/cli/apps": {"apps": [{"id": APP_ID, "slug": "velk", "name": "Velk"},
                                   {"id": "0f8fad5b-d9cb-469f-a165-708677289502", "slug": "docs",
                                    "name": "Docs site"}]},
        "/api/cli/pins": {"pins": []},
        "/api/cli/changes": {"pull_requests": [
            _pull_request(210, "Retry declined cards once", "open", "mira", 5),
            _pull_request(211, "Search index rebuild", "in_review", "sam", 30),
            _pull_request(212, "Onboarding checklist", "approved", "mira", 60),
            _pull_request(213, "Drop the legacy export", "merged", "lee", 90)], "feature_tags": []},
        "/api/cli/changes/view-settings": {"effective": {
            "visible_columns": ["new", "open", "in_review", "changes_requested", "approved", "stale", "merged"],
            "new_hours": 24, "stale_days": 7}},
        "/api/cli/notifications": fixture("notifications.json"),
        "/api/cli/specs": {"specs": [
            {"id": "a1b2c3d4-0000-4000-8000-000000000001", "title": "Checkout retries", "repo": "web",
             "updated_at": _ago(3)},
            {"id": "a1b2c3d4-0000-4000-8000-000000000002", "title": "Search index rebuild"}]},
        "/api/cli/features": {"features": [
            {"slug": "checkout", "name": "Checkout", "icon": "CreditCard", "last_event_at": _ago(2)},
            {"slug": "search", "name": "Search", "icon": "Search"}]},
        "/api/cli/features/checkout": {"feature": feature_page["feature"]},
        "/api/cli/features/checkout/status": {"status": feature_page["status"]},
        "/api/cli/events": {"events": feature_page["events"]},
        "/api/cli/digest": fixture("digest-card.json"),
    }


class FakeYarrowService:
    def __init__(self, fixtures):
        routes = _routes(fixtures)
        self.requests = []
        requests = self.requests
        pins = routes["/api/cli/pins"]["pins"]

        class Handler(http.server.BaseHTTPRequestHandler):
            def record(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                requests.append((self.command, self.path.removeprefix("/svc"), body))
                return body

            def reply(self, body, status=200):
                data = json.dumps(body).encode()
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def do_POST(self):
                body = self.record()
                if urllib.parse.urlsplit(self.path).path != "/svc/api/cli/pins":
                    return self.answer()
                asked = json.loads(body)
                pin = {"id": str(uuid.uuid4()), "user_id": "11111111-2222-4333-8444-555555555555",
                       "entity_type": asked["entity_type"], "entity_id": asked["entity_id"],
                       "entity_label": asked["entity_label"], "position": len(pins)}
                pins.append(pin)
                self.reply({"pin": pin})

            def do_DELETE(self):
                self.record()
                pin_id = urllib.parse.urlsplit(self.path).path.rsplit("/", 1)[-1].lower()
                pins[:] = [pin for pin in pins if pin["id"] != pin_id]
                self.reply({"id": pin_id})

            def do_GET(self):
                self.record()
                self.answer()

            def answer(self):
                path = urllib.parse.urlsplit(self.path).path
                body = routes.get(path.removeprefix("/svc")) if path.startswith("/svc/") else None
                status = 200 if body is not None else 404
                if body is None:
                    body = {"error": {"code": "not_found", "message": f"no route for {path}"}}
                data = json.dumps(body).encode()
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def do_PATCH(self):
                # Marking read: every notification is read from then on.
                self.record()
                if urllib.parse.urlsplit(self.path).path != "/svc/api/cli/notifications/read":
                    return self.answer()
                for notification in routes["/api/cli/notifications"]["notifications"]:
                    notification.setdefault("read_at", _ago(0))
                data = json.dumps({"ok": True}).encode()
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *arguments):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    @property
    def base_url(self):
        return f"http://127.0.0.1:{self.server.server_address[1]}/svc"

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()
        return False
