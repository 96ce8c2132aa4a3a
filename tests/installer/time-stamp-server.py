# A time-stamping server (RFC 3161) on loopback for the signing test: answers each
# request with "openssl ts -reply" from the test's throwaway TSA certificate.
# time-stamp-server.py <folder with tsa.cnf, tsakey.pem, tsacert.pem>; prints its port.
import http.server, subprocess, sys, tempfile, os
folder = sys.argv[1]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers['Content-Length']))
        with tempfile.TemporaryDirectory() as scratch:
            with open(scratch + '/query', 'wb') as f:
                f.write(query)
            subprocess.run(['openssl', 'ts', '-reply', '-config', folder + '/tsa.cnf', '-queryfile', scratch + '/query',
                            '-out', scratch + '/reply', '-inkey', folder + '/tsakey.pem', '-signer', folder + '/tsacert.pem'],
                           check=True, cwd=folder, capture_output=True)
            with open(scratch + '/reply', 'rb') as f:
                reply = f.read()
        self.send_response(200)
        self.send_header('Content-Type', 'application/timestamp-reply')
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
