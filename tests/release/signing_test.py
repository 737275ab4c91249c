#!/usr/bin/env python3
"""scripts/package.sh signing Quorvane.dll in a fresh copy of the sources,
with a throwaway key made here. In each mode the signed DLL verifies
against the key's certificate, one changed byte breaks the signature, and
the DLL before signing is the unsigned release's. A run that is refused
says why and leaves no package, not even one an earlier run left. The
secret is never printed, and reaches the tools only in files its owner
alone may read: never on a command line, never in the environment of the
build or its tools.

  signing_test.py file WINE_RUN PREFIX SOURCE_DIR UNPACKED HOST_EXE OUT_DIR
    --sign with a self-signed certificate in a PKCS#12 file. A missing
    certificate, a wrong password or none, and a signing that fails once
    the build is done (a time-stamp server that does not answer) are
    refused; the signed DLL still works in HOST_EXE under Wine.
  signing_test.py token SOURCE_DIR UNPACKED OUT_DIR
    --sign-pkcs11 with a key held in a SoftHSM2 token made here, in a
    folder of its own. A wrong PIN, a PIN in the key's URI in any form,
    and no module are refused.

QUORVANE_SIGNING_PART=signed runs the signing that works alone, without
the refusals: a row of the table of planted faults whose fault shows there
runs so."""
import os
import pathlib
import shutil
import socket
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import checks  # noqa: E402
import archives  # noqa: E402
import source_copies  # noqa: E402
import in_wine  # noqa: E402

GIVEN = None
HERE = pathlib.Path(__file__).resolve().parent
SETTINGS = ["QUORVANE_SIGN_PASSWORD", "QUORVANE_SIGN_PIN", "QUORVANE_TIMESTAMP_URL",
            "QUORVANE_PKCS11_MODULE"]
MODULE = pathlib.Path("/usr/lib/softhsm/libsofthsm2.so")
# Past the headers, inside what the signature covers.
TAMPERED_OFFSET = 1040


def closed_port():
    """A local TCP port the system just gave out and took back: nothing
    listens there."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def private_file(path, text):
    """TEXT in a new file at PATH that only its owner may read."""
    with open(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "w") as file:
        file.write(text)


def self_signed(out, name, log):
    """A new key and its certificate for code signing, as OUT/key.pem and
    OUT/certificate.pem."""
    return checks.run_to_file(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
         "-subj", f"/CN={name}", "-addext", "extendedKeyUsage=codeSigning",
         "-keyout", str(out / "key.pem"), "-out", str(out / "certificate.pem")], log)


class SigningTest(unittest.TestCase):
    secret = None  # the password or the PIN
    signature = None  # how BUILD-INFO.txt says the DLL is signed

    def setUp(self):
        self.out = pathlib.Path(GIVEN["OUT_DIR"])
        shutil.rmtree(self.out, ignore_errors=True)
        self.out.mkdir(parents=True)
        self.copy = self.out / "src"
        source_copies.copy_sources(GIVEN["SOURCE_DIR"], self.copy)
        self.log = self.out / "package.log"
        self.base = {name: value for name, value in os.environ.items() if name not in SETTINGS}
        part = os.environ.get("QUORVANE_SIGNING_PART")
        self.assertIn(part, (None, "signed"), "QUORVANE_SIGNING_PART names no part")
        self.refusals = part is None

    def checked(self, what, code, output):
        self.assertEqual(code, 0, f"{what} failed\n{output}")

    def package(self, settings, arguments, path=None):
        environment = dict(self.base, **settings)
        if path:
            environment["PATH"] = f"{path}{os.pathsep}{environment['PATH']}"
        return source_copies.package(self.copy, self.log, *arguments, environment=environment)

    def refused(self, what, message, settings, *arguments):
        dist = self.copy / "dist"
        dist.mkdir(exist_ok=True)
        (dist / "Quorvane-0.0.0.0-win32.zip").write_bytes(b"")
        code, output = self.package(settings, arguments)
        self.assertNotEqual(code, 0, f"package.sh went on with {what}")
        self.assertIn(message, output, f"no clear message for {what}\n{output}")
        left = list(dist.glob("*.zip")) + list(dist.glob("SHA256SUMS"))
        self.assertEqual(left, [], f"a refused run ({what}) left a package behind")

    def signed(self, settings, *arguments):
        """A package.sh run that signs, with the signing tools and cmake,
        which starts every step of the build, watched for the secret."""
        watch = self.out / "watch"
        (watch / "bin").mkdir(parents=True)
        private_file(watch / "secret", self.secret)
        for tool in ("osslsigncode", "openssl", "cmake"):
            (watch / "bin" / tool).symlink_to(HERE / "watched_tool.py")
        code, output = self.package(settings, arguments, path=watch / "bin")
        self.checked("signing", code, output)

        def noted(name):
            notes = watch / name
            return notes.read_text().splitlines() if notes.exists() else []
        modes = noted("secret-modes")
        self.assertNotEqual(modes, [], "the signing tools were handed no file with a secret")
        for line in modes:
            mode = int(line.split(" ", 1)[0], 8)
            self.assertTrue(mode & 0o400 and not mode & 0o077, "a file with a secret in it is "
                            f"readable by others than its owner: {line}")
        self.assertEqual(noted("on-command-lines"), [],
                         "a secret was on a command line, which every user can read: "
                         f"{sorted(set(noted('on-command-lines')))}")
        environments = noted("environments")
        self.assertIn("cmake:", [line.split(" ", 1)[0] for line in environments],
                      "the build ran no cmake that was watched")
        self.assertEqual([line for line in environments if not line.endswith(":")], [],
                         "a secret was in the environment of the build or its tools")
        self.assertNotIn(self.secret, output, "the secret was printed")
        self.assertIn("QUORVANE_TIMESTAMP_URL is not set", output,
                      "no warning of the missing time-stamp")
        return self.check_signed()

    def check_signed(self):
        """The signed release: its sums, its DLL's signature, which one changed
        byte breaks, and the DLL it was made from. Gives the signed DLL."""
        release, = (self.copy / "dist").glob("Quorvane-*-win32.zip")
        kit, = (self.copy / "dist").glob("Quorvane-*-win32-tests.zip")
        unpacked = archives.unzip(release, self.out / "signed")
        self.assertTrue(archives.sums_check(unpacked), "the signed zip's sums do not check")
        said = (unpacked / "BUILD-INFO.txt").read_text().splitlines()
        self.assertIn(self.signature, said, f"BUILD-INFO.txt does not say how the DLL is signed: {said}")
        signed = unpacked / "bin/Quorvane.dll"
        code, output = self.verify(signed, "verify.log")
        self.assertEqual(code, 0, f"the signed DLL does not verify\n{output}")
        self.assertIn("SHA256", output, f"not a SHA-256 signature\n{output}")
        tampered = bytearray(signed.read_bytes())
        tampered[TAMPERED_OFFSET] ^= 0xFF
        (self.out / "tampered.dll").write_bytes(tampered)
        self.assertNotEqual(self.verify(self.out / "tampered.dll", "tampered.log")[0], 0,
                            "a changed byte still verifies")
        unsigned = pathlib.Path(GIVEN["UNPACKED"]) / "bin/Quorvane.dll"
        self.assertEqual((self.copy / "build/package/Quorvane.dll").read_bytes(),
                         unsigned.read_bytes(),
                         "the DLL before signing differs from the unsigned release's")
        self.assertEqual(archives.read_from_zip(kit, "Quorvane.dll"), signed.read_bytes(),
                         "the kit's DLL is not the signed one")
        return signed

    def verify(self, dll, log):
        return checks.run_to_file(["osslsigncode", "verify", "-CAfile",
                                   str(self.out / "certificate.pem"), "-in", str(dll)],
                                  self.out / log)


class FileSigning(SigningTest):
    secret = "throwaway pass 7"
    signature = "signature: Authenticode, SHA-256, with a key in a PKCS#12 file"

    def test_a_key_in_a_file(self):
        out = self.out
        self.checked("openssl req", *self_signed(out, "Quorvane throwaway test signer",
                                                 out / "openssl.log"))
        private_file(out / "password", self.secret)
        self.checked("openssl pkcs12", *checks.run_to_file(
            ["openssl", "pkcs12", "-export", "-inkey", str(out / "key.pem"),
             "-in", str(out / "certificate.pem"), "-passout", f"file:{out / 'password'}",
             "-out", str(out / "certificate.pfx")], out / "pkcs12.log"))
        pfx = str(out / "certificate.pfx")
        password = {"QUORVANE_SIGN_PASSWORD": self.secret}
        if self.refusals:
            self.refused("a missing certificate", "no certificate at", password,
                         "--sign", str(out / "missing.pfx"))
            self.refused("a wrong password", "the wrong password",
                         {"QUORVANE_SIGN_PASSWORD": "not the password"}, "--sign", pfx)
            self.refused("no password", "QUORVANE_SIGN_PASSWORD is not set", {}, "--sign", pfx)
            self.refused("an empty password", "the wrong password", {"QUORVANE_SIGN_PASSWORD": ""},
                         "--sign", pfx)
            # A failure of the signing itself, after every early check has passed.
            self.refused("a time-stamp server that does not answer", "signing failed",
                         dict(password, QUORVANE_TIMESTAMP_URL=f"http://127.0.0.1:{closed_port()}"),
                         "--sign", pfx)

        signed = self.signed(password, "--sign", pfx)
        run = out / "run"
        run.mkdir()
        host = pathlib.Path(GIVEN["HOST_EXE"])
        shutil.copy(host, run)
        shutil.copy(signed, run)
        wine = in_wine.Wine(GIVEN["WINE_RUN"], GIVEN["PREFIX"], out)
        code, output = wine.run(str(run / host.name))
        print(output)
        self.assertEqual(code, 0, f"{host.name} failed {code} checks with the signed DLL")


class TokenSigning(SigningTest):
    secret = "731946"
    signature = "signature: Authenticode, SHA-256, with a key in a PKCS#11 token"

    def token(self):
        """A SoftHSM2 token in OUT/tokens, with the key of a new self-signed
        certificate in it and nowhere else; the key's URI."""
        out = self.out
        (out / "tokens").mkdir()
        conf = out / "softhsm2.conf"
        conf.write_text(f"directories.tokendir = {out / 'tokens'}\nobjectstore.backend = file\n")
        self.base["SOFTHSM2_CONF"] = str(conf)
        self.checked("softhsm2-util", *checks.run_to_file(
            ["softhsm2-util", "--init-token", "--free", "--label", "Quorvane test token",
             "--pin", self.secret, "--so-pin", "864213"], out / "token.log", env=self.base))
        self.checked("openssl req", *self_signed(out, "Quorvane throwaway token signer",
                                                 out / "openssl.log"))
        self.checked("openssl pkcs8", *checks.run_to_file(
            ["openssl", "pkcs8", "-topk8", "-nocrypt", "-in", str(out / "key.pem"),
             "-outform", "DER", "-out", str(out / "key.der")], out / "pkcs8.log"))
        self.checked("pkcs11-tool", *checks.run_to_file(
            ["pkcs11-tool", "--module", str(MODULE), "--login", "--pin", self.secret,
             "--write-object", str(out / "key.der"), "--type", "privkey", "--id", "01",
             "--label", "Quorvane signing key"], out / "key.log", env=self.base))
        (out / "key.pem").unlink()
        (out / "key.der").unlink()
        return "pkcs11:token=Quorvane%20test%20token;object=Quorvane%20signing%20key;type=private"

    def test_a_key_in_a_token(self):
        self.assertTrue(MODULE.is_file(), f"no SoftHSM2 module at {MODULE} (Debian: softhsm2)")
        uri = self.token()
        certificate = str(self.out / "certificate.pem")
        pin_file = self.out / "pin"
        private_file(pin_file, self.secret)
        module, pin = {"QUORVANE_PKCS11_MODULE": str(MODULE)}, {"QUORVANE_SIGN_PIN": self.secret}
        value = self.secret
        if self.refusals:
            for with_pin in (f"{uri};pin-value={value}", f"{uri}?pin-value={value}",
                             f"{uri};pin-source=file:{pin_file}", f"{uri}?pin-source=file:{pin_file}",
                             f"{uri}?module-name=softhsm2&pin-value={value}",
                             f"{uri};PIN-VALUE={value}", f"{uri};pin%2Dvalue={value}",
                             f"{uri}?%70in-source={pin_file}"):
                self.refused(f"a PIN in the URI {with_pin}", "must not carry the PIN",
                             dict(module, **pin), "--sign-pkcs11", with_pin, certificate)
            self.refused("no module", "QUORVANE_PKCS11_MODULE is not set", pin,
                         "--sign-pkcs11", uri, certificate)
            self.refused("no PIN", "QUORVANE_SIGN_PIN is not set", module,
                         "--sign-pkcs11", uri, certificate)
            self.refused("a wrong PIN", "the token refused",
                         dict(module, QUORVANE_SIGN_PIN="999999"), "--sign-pkcs11", uri, certificate)
        self.signed(dict(module, **pin), "--sign-pkcs11", uri, certificate)


if __name__ == "__main__":
    GIVEN, test_case = checks.mode_arguments(__doc__, {
        "file": (["WINE_RUN", "PREFIX", "SOURCE_DIR", "UNPACKED", "HOST_EXE", "OUT_DIR"],
                 FileSigning),
        "token": (["SOURCE_DIR", "UNPACKED", "OUT_DIR"], TokenSigning)})
    unittest.main(defaultTest=test_case.__name__)
